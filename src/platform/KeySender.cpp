/*
 * Translates a compact key notation into xdotool key names and runs xdotool as a child process,
 * either to type those keys or to activate a window by its title. The whole notation is translated
 * before anything is sent, so a mistake near its end raises an error with no key typed. Both
 * actions go through one runner, which turns a missing program, a timeout or a failed exit into an
 * error carrying the caller's message and name.
 */
#include "platform/KeySender.h"

#include "frame/core/Language.h"
#include "frame/core/QmError.h"

#include <QHash>
#include <QProcess>
#include <QStandardPaths>

namespace qm {

namespace {

// Built once, on the first call. The names are stored in capitals because the lookup converts to
// capitals, so "{enter}" and "{ENTER}" are the same key.
const QHash<QString, QString>& namedKeys() {
    static const QHash<QString, QString> keys = [] {
        QHash<QString, QString> k{
            {QStringLiteral("BACKSPACE"), QStringLiteral("BackSpace")}, {QStringLiteral("BS"), QStringLiteral("BackSpace")},
            {QStringLiteral("BKSP"), QStringLiteral("BackSpace")},      {QStringLiteral("BREAK"), QStringLiteral("Break")},
            {QStringLiteral("CAPSLOCK"), QStringLiteral("Caps_Lock")},  {QStringLiteral("DELETE"), QStringLiteral("Delete")},
            {QStringLiteral("DEL"), QStringLiteral("Delete")},          {QStringLiteral("DOWN"), QStringLiteral("Down")},
            {QStringLiteral("END"), QStringLiteral("End")},             {QStringLiteral("ENTER"), QStringLiteral("Return")},
            {QStringLiteral("ESC"), QStringLiteral("Escape")},          {QStringLiteral("HELP"), QStringLiteral("Help")},
            {QStringLiteral("HOME"), QStringLiteral("Home")},           {QStringLiteral("INSERT"), QStringLiteral("Insert")},
            {QStringLiteral("INS"), QStringLiteral("Insert")},          {QStringLiteral("LEFT"), QStringLiteral("Left")},
            {QStringLiteral("NUMLOCK"), QStringLiteral("Num_Lock")},    {QStringLiteral("PGDN"), QStringLiteral("Page_Down")},
            {QStringLiteral("PGUP"), QStringLiteral("Page_Up")},        {QStringLiteral("PRTSC"), QStringLiteral("Print")},
            {QStringLiteral("RIGHT"), QStringLiteral("Right")},         {QStringLiteral("SCROLLLOCK"), QStringLiteral("Scroll_Lock")},
            {QStringLiteral("TAB"), QStringLiteral("Tab")},             {QStringLiteral("UP"), QStringLiteral("Up")},
            {QStringLiteral("ADD"), QStringLiteral("KP_Add")},          {QStringLiteral("SUBTRACT"), QStringLiteral("KP_Subtract")},
            {QStringLiteral("MULTIPLY"), QStringLiteral("KP_Multiply")}, {QStringLiteral("DIVIDE"), QStringLiteral("KP_Divide")},
        };
        // F1 to F16 have the same name on both sides; "{F17}" is not in the table and is refused.
        for (int f = 1; f <= 16; ++f) k.insert(QStringLiteral("F%1").arg(f), QStringLiteral("F%1").arg(f));
        return k;
    }();
    return keys;
}

// The xdotool name of one typed character.
QString characterKey(QChar c) {
    // Only ASCII letters and digits are their own key names; an accented letter has to take the
    // Unicode form below.
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return QString(c);
    switch (c.unicode()) {
    case ' ': return QStringLiteral("space");
    case '\t': return QStringLiteral("Tab");
    case '{': return QStringLiteral("braceleft");
    case '}': return QStringLiteral("braceright");
    case '(': return QStringLiteral("parenleft");
    case ')': return QStringLiteral("parenright");
    case '+': return QStringLiteral("plus");
    case '^': return QStringLiteral("asciicircum");
    case '%': return QStringLiteral("percent");
    case '~': return QStringLiteral("asciitilde");
    case '[': return QStringLiteral("bracketleft");
    case ']': return QStringLiteral("bracketright");
    // Other characters go by their code in at least four hexadecimal digits: a full stop, 002E,
    // becomes "U002E".
    default: return QStringLiteral("U%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper().replace(0, 1, u'U');
    }
}

// Declared as never returning, so raiseError must not come back; the switch in next() has no
// return after this call.
[[noreturn]] void badNotation() { raiseError(err::InvalidCall, QString(), QStringLiteral("translateKeys")); }

// Reads the notation once from left to right by recursive descent, with pos_ moving only forward,
// so an object serves for one translation. It holds a reference to the text, which must outlive
// it. For example "+(ab)c" gives "shift+a", "shift+b" and "c".
class Translator {
public:
    explicit Translator(const QString& text) : text_(text) {}

    QStringList all() {
        QStringList out;
        while (pos_ < text_.size()) out += next(QString());
        return out;
    }

private:
    // The strokes of the next unit (a key, a braced key or a group) with `held` modifiers.
    QStringList next(const QString& held) {
        // Reads without a bounds check: callers make sure that a character is left.
        const QChar c = text_.at(pos_++);
        switch (c.unicode()) {
        case '+': return modified(held, QStringLiteral("shift+"));
        case '^': return modified(held, QStringLiteral("ctrl+"));
        case '%': return modified(held, QStringLiteral("alt+"));
        case '~': return {held + QStringLiteral("Return")};
        case '{': return braced(held);
        // Each unit in the group gets the modifiers held outside it, and groups may nest:
        // "+(a^(bc))" gives "shift+a", "shift+ctrl+b" and "shift+ctrl+c".
        case '(': {
            QStringList group;
            while (pos_ < text_.size() && text_.at(pos_) != u')') group += next(held);
            if (pos_ >= text_.size()) badNotation();
            ++pos_;
            return group;
        }
        // The group loop takes its own closing bracket, so one that arrives here is stray or
        // follows a modifier, as in "(+)".
        case ')':
        case '}': badNotation();
        default: return {held + characterKey(c)};
        }
    }

    // A modifier covers only the next unit, and one with nothing after it is an error. Repeating
    // it adds nothing: "++a" is still "shift+a".
    QStringList modified(const QString& held, const QString& modifier) {
        if (pos_ >= text_.size()) badNotation();
        return next(held.contains(modifier) ? held : held + modifier);
    }

    QStringList braced(const QString& held) {
        // "{}}" and "{{}" name the braces themselves: the closing brace is searched from the second character on.
        const qsizetype close = text_.indexOf(u'}', pos_ + 1);
        if (close < 0) badNotation();
        const QString inner = text_.mid(pos_, close - pos_);
        pos_ = close + 1;
        QString name = inner;
        int count = 1;
        const qsizetype blank = inner.lastIndexOf(u' ');
        // The last blank separates a repeat count: "{LEFT 3}" gives "Left" three times. A blank in
        // first place is the key itself, so "{ }" is one space and "{  5}", with two blanks, is
        // five.
        if (blank > 0) {
            bool ok = false;
            count = inner.mid(blank + 1).toInt(&ok);
            // Zero is accepted and yields no strokes.
            if (!ok || count < 0) badNotation();
            name = inner.left(blank);
        }
        QString key;
        // A single character is taken literally, which is how "{+}" types a plus sign; a longer
        // name must be in the table.
        if (name.size() == 1) key = characterKey(name.at(0));
        else key = namedKeys().value(name.toUpper());
        if (key.isEmpty()) badNotation();
        QStringList strokes;
        for (int i = 0; i < count; ++i) strokes += held + key;
        return strokes;
    }

    const QString& text_;
    qsizetype pos_ = 0;
};

}  // namespace

QStringList translateKeys(const QString& notation) { return Translator(notation).all(); }

// The path is looked up once, so an xdotool installed later is not noticed by this object.
KeySender::KeySender() : program_(QStandardPaths::findExecutable(QStringLiteral("xdotool"))) {}

// The arguments go to the program as a list without a shell, so blanks and quotes in them need no
// quoting.
void KeySender::runXdotool(const QStringList& arguments, const QString& failure, const QString& source) const {
    if (!available()) raiseError(err::InvalidCall, LoadResString(3090), source);
    QProcess process;
    process.start(program_, arguments);
    // xdotool returns at once; the bound keeps a stuck X server from holding the program.
    const bool finished = process.waitForFinished(3000);
    // After the kill a second, shorter wait lets the process end before its QProcess is destroyed;
    // finished stays false, so a timeout is still reported as a failure.
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
    }
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        raiseError(err::InvalidCall, failure, source);
}

void KeySender::sendKeys(const QString& notation) const {
    const QStringList strokes = translateKeys(notation);
    // Without strokes xdotool is not started, so an empty notation succeeds even where the program
    // is missing.
    if (strokes.isEmpty()) return;
    // --clearmodifiers keeps modifier keys the user is holding out of the strokes, and "--" ends
    // the options.
    runXdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--")} + strokes,
               LoadResString(3091), QStringLiteral("sendKeys"));
}

void KeySender::activateWindow(const QString& title) const {
    // xdotool matches names as extended regular expressions: every special character of the title is escaped.
    QString literal;
    for (const QChar c : title) {
        // "Log (1)" becomes "Log \(1\)"; unescaped, the brackets would form a group and the
        // pattern would look for "Log 1".
        if (QStringView(u".[]{}()\\*+?|^$").contains(c)) literal += QLatin1Char('\\');
        literal += c;
    }
    // The pattern is not anchored, so a window whose name merely contains the title matches too.
    // The limit stops the search at one window, which windowactivate then acts on.
    runXdotool({QStringLiteral("search"), QStringLiteral("--limit"), QStringLiteral("1"), QStringLiteral("--name"),
                literal, QStringLiteral("windowactivate")},
               LoadResString(3092).replace(QStringLiteral("%%"), title), QStringLiteral("activateWindow"));
}

}  // namespace qm
