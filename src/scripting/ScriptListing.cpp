/*
 * Writes the loaded event table as text, once as a plain string and once as a list of coloured
 * pieces. Both forms start with the same header, ask hasTriggerToShow whether an event is shown,
 * and number events by their place in the table, counted from 1. The coloured form runs through a
 * PieceWriter, which writeTrigger and writeCommand fill in reading order, and its pieces then go
 * one by one into the text box. The plain form has its own command writer, plainCommand, so a
 * change to how a command looks has to be made in both. The table itself is read and not changed.
 */
#include "scripting/ScriptListing.h"

#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "scripting/ScriptNumbers.h"

#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>

namespace qm {

namespace {
const QChar kTab(u'\t');
const QChar kQuote(u'"');

QString quoted(const QString& text) { return kQuote + text + kQuote; }

// The last two digits of the value in upper-case hex, with a leading 0 for a single digit.
QString twoDigitHex(qint16 value) {
    // The cast to quint16 keeps a minus sign out of the text. 5 becomes "05", and 360 (hex 168)
    // becomes "0168" and is cut to "68".
    return (QStringLiteral("0") + QString::number(quint16(value), 16).toUpper()).right(2);
}

// The count covers the whole table, so it can be higher than the number of events the listing goes
// on to show.
QString header(const ScriptState& state) {
    return LoadResString(3083) + QLatin1Char(':') + kTab + state.ScriptFileName() + kCrLf + LoadResString(3084) +
           QLatin1Char(':') + kTab + QString::number(state.EventCount()) + kCrLf + QString(50, u'-') + kCrLf;
}

// A filter counts as given from 0 upwards, since -1 means not given. Timer and load events keep
// their filters at the default 0 and so pass this test without a Msg.
bool hasTriggerToShow(const ScriptTrigger& t) {
    return !t.Msg.isEmpty() || t.Srce >= 0 || t.Dest >= 0 || t.Cmd >= 0 || !t.Data.isEmpty();
}

// The filters that are present, by name and shown value, in listing order.
QList<std::pair<QString, QString>> presentFilters(const ScriptTrigger& t) {
    QList<std::pair<QString, QString>> out;
    const std::pair<const char*, qint16> bytes[] = {{"Srce", t.Srce}, {"Dest", t.Dest}, {"Cmd", t.Cmd}};
    // With Srce 104, Dest -1 and Cmd 35 this yields Srce "68" and Cmd "23"; Dest is left out,
    // while a filter of 0 would appear as "00".
    for (const auto& [name, value] : bytes)
        if (value >= 0) out.append({QString::fromLatin1(name), twoDigitHex(value)});
    // Data has no -1 to mark it as not given; an empty array does that job.
    if (!t.Data.isEmpty()) out.append({QStringLiteral("Data"), BytesToHex(t.Data)});
    return out;
}

// The parser stores "1" or "0" for this command; a number of 0 or below reads as Off.
QString loggingState(const ScriptCommand& c) {
    return scriptVal(c.Arg) > 0 ? QStringLiteral("On") : QStringLiteral("Off");
}

// Each result starts with two blanks, because the commands follow the trigger on the same line and
// nothing else separates them.
QString plainCommand(const ScriptCommand& c) {
    switch (c.Code) {
    // The stored argument holds one character per byte, so it is turned back into bytes before it
    // is written as hex.
    case script::Send: return QStringLiteral("  Send(") + quoted(BytesToHex(c.sendFrame())) + QLatin1Char(')');
    case script::Wait: return QStringLiteral("  Wait(") + c.Arg + QLatin1Char(')');
    case script::Load: return QStringLiteral("  Load(") + c.Arg + QLatin1Char(')');
    case script::Stop: return QStringLiteral("  Stop");
    case script::Quit: return QStringLiteral("  Quit");
    case script::Unload: return QStringLiteral("  Unload");
    case script::Beep: return QStringLiteral("  Beep");
    case script::Run: return QStringLiteral("  Run(") + quoted(c.Arg) + QLatin1Char(')');
    case script::SendKeys: return QStringLiteral("  SendKeys(") + quoted(c.Arg) + QLatin1Char(')');
    case script::AppActivate: return QStringLiteral("  AppActivate(") + quoted(c.Arg) + QLatin1Char(')');
    case script::Popup: return QStringLiteral("  Popup(") + quoted(c.Arg) + QLatin1Char(')');
    case script::Logging: return QStringLiteral("  Logging(") + loggingState(c) + QLatin1Char(')');
    default: return QStringLiteral("  Unknown!(") + quoted(c.Arg) + QLatin1Char(')');
    }
}

// Collects the pieces and, beside them, the whole text so far, so that a caller can ask how the
// text ends without looking through the pieces. Calls must come in reading order.
class PieceWriter {
public:
    void add(const QString& text, const QColor& colour) {
        // An empty argument leaves no piece behind, so call() then writes just the keyword and the
        // closing parenthesis.
        if (text.isEmpty()) return;
        written_ += text;
        pieces_.append({text, colour});
    }
    // A keyword, its argument and the closing parenthesis.
    void call(const QString& opening, const QString& argument, const QColor& keywordColour = listing::Navy) {
        add(opening, keywordColour);
        add(argument, listing::Black);
        add(QStringLiteral(")"), keywordColour);
    }
    bool endsWithParenthesis() const { return written_.endsWith(QLatin1Char('(')); }
    // Moves the list out, so this is the last call on a writer.
    QList<ListingPiece> take() { return std::move(pieces_); }

private:
    QString written_;
    QList<ListingPiece> pieces_;
};

// Timer and load events are complete after one step and return early; a message event goes on to
// write either its whole frame or its filters.
void writeTrigger(PieceWriter& w, const ScriptTrigger& t) {
    switch (t.Kind) {
    case script::OnTmrEvent: w.call(QStringLiteral("OnTmrEvent("), QString::number(t.TimerIndex)); return;
    case script::OnLoadEvent: w.add(QStringLiteral("OnLoadEvent()"), listing::Navy); return;
    default: break;
    }
    w.add(QStringLiteral("OnComEvent("), listing::Navy);
    // The frame goes first because the parser sets the filters to 0 when a frame is given; listing
    // them as well would show three filters of "00" that the script doesn't contain.
    if (!t.Msg.isEmpty()) {
        w.add(quoted(BytesToHex(t.Msg)), listing::Black);
    } else {
        for (const auto& [name, value] : presentFilters(t)) {
            // Right after "OnComEvent(" the text ends with the parenthesis and no comma is
            // written. After Srce="68" it ends with a quote, so the next filter gets ", " in
            // front.
            if (!w.endsWithParenthesis()) w.add(QStringLiteral(", "), listing::Black);
            w.add(name, listing::Navy);
            w.add(QStringLiteral("=") + quoted(value), listing::Black);
        }
    }
    w.add(QStringLiteral(")"), listing::Navy);
}

void writeCommand(PieceWriter& w, const ScriptCommand& c) {
    w.add(QStringLiteral("  "), listing::Black);
    switch (c.Code) {
    case script::Send: w.call(QStringLiteral("Send("), BytesToHex(c.sendFrame())); return;
    case script::Wait: w.call(QStringLiteral("Wait("), c.Arg); return;
    case script::Load: w.call(QStringLiteral("Load("), quoted(c.Arg)); return;
    case script::Stop: w.add(QStringLiteral("Stop"), listing::Navy); return;
    case script::Quit: w.add(QStringLiteral("Quit"), listing::Navy); return;
    case script::Unload: w.add(QStringLiteral("Unload"), listing::Navy); return;
    case script::Beep: w.add(QStringLiteral("Beep"), listing::Navy); return;
    case script::Run: w.call(QStringLiteral("Run("), c.Arg); return;
    case script::SendKeys: w.call(QStringLiteral("SendKeys("), c.Arg); return;
    case script::AppActivate: w.call(QStringLiteral("AppActivate("), c.Arg); return;
    case script::Popup: {
        // The parser stores a quoted popup as text, tab, seconds: "Hello", tab, "5" is shown as
        // Popup("Hello", 5). An argument without a tab is text as a whole.
        const qsizetype tab = c.Arg.indexOf(kTab);
        const QString text = tab < 0 ? c.Arg : c.Arg.left(tab);
        const QString seconds = tab < 0 ? QString() : c.Arg.mid(tab + 1);
        QString shown = quoted(text);
        // A time of 0 is left out, so "Hello", tab, "0" is shown as Popup("Hello").
        if (!seconds.isEmpty() && scriptVal(seconds) != 0) shown += QStringLiteral(", ") + seconds;
        w.call(QStringLiteral("Popup("), shown);
        return;
    }
    case script::Logging: w.call(QStringLiteral("Logging("), loggingState(c)); return;
    // The stored fields are number, interval and on/off, separated by tabs; 2, 500 and -1 are
    // shown as Timer(2, 500, -1).
    case script::Timer: w.call(QStringLiteral("Timer("), c.Arg.split(kTab).join(QStringLiteral(", "))); return;
    default: w.call(QStringLiteral("Unknown!("), c.Arg, listing::Maroon); return;
    }
}
}  // namespace

// Goes through writeTrigger and drops the colours, so the text stays the same as in the coloured
// listing.
QString scriptTriggerText(const ScriptTrigger& trigger) {
    PieceWriter w;
    writeTrigger(w, trigger);
    QString text;
    for (const ListingPiece& piece : w.take()) text += piece.text;
    return text;
}

QString buildScriptListing(const ScriptState& state) {
    QString out = header(state);
    for (qsizetype i = 0; i < state.Events.size(); ++i) {
        const ScriptEvent& event = state.Events.at(i);
        const ScriptTrigger& t = event.Trigger;
        // A skipped event takes no line, but the numbers still follow the table: if the second of
        // three is skipped, the lines are numbered 1 and 3.
        if (!hasTriggerToShow(t)) continue;
        // Every event is written as a message event here, timer and load events with their filters of 0.
        QString trigger;
        if (!t.Msg.isEmpty()) {
            trigger = QStringLiteral("Msg=") + quoted(BytesToHex(t.Msg));
        } else {
            QStringList parts;
            for (const auto& [name, value] : presentFilters(t)) parts << name + QLatin1Char('=') + quoted(value);
            trigger = parts.join(QStringLiteral(", "));
        }
        out += QString::number(i + 1) + QLatin1Char(':') + kTab + QStringLiteral("OnComEvent(") + trigger +
               QLatin1Char(')');
        for (const ScriptCommand& c : event.Commands) out += plainCommand(c);
        out += kCrLf;
    }
    return out;
}

QList<ListingPiece> scriptListingPieces(const ScriptState& state) {
    PieceWriter w;
    w.add(header(state), listing::Green);
    // An empty table gives the header alone.
    if (state.EventCount() < 1) return w.take();
    for (qsizetype i = 0; i < state.Events.size(); ++i) {
        const ScriptEvent& event = state.Events.at(i);
        // Here an event without a trigger to show leaves an empty line, where the plain listing
        // leaves nothing. Its commands are not listed in either.
        if (!hasTriggerToShow(event.Trigger)) {
            w.add(kCrLf, listing::Black);
            continue;
        }
        w.add(QString::number(i + 1) + QLatin1Char(':') + kTab, listing::Black);
        writeTrigger(w, event.Trigger);
        for (const ScriptCommand& c : event.Commands) writeCommand(w, c);
        w.add(kCrLf, listing::Black);
    }
    return w.take();
}

// textCursor() hands out a copy, so the cursor is set back after the insertion; the box's
// insertion point is then behind the new text, where the next piece belongs. Text selected in the
// box is replaced.
void appendColoredText(QPlainTextEdit* box, const QString& text, const QColor& colour) {
    QTextCharFormat format;
    format.setForeground(colour);
    QTextCursor cursor = box->textCursor();
    cursor.insertText(text, format);
    box->setTextCursor(cursor);
}

void buildScriptListingRich(QPlainTextEdit* box, const ScriptState& state) {
    // Emptying the box first removes the old listing and puts the insertion point at the start.
    box->clear();
    for (const ListingPiece& piece : scriptListingPieces(state)) appendColoredText(box, piece.text, piece.colour);
}

}  // namespace qm
