/*
 * Turns a script or simulation file into the events and commands of a ScriptState. A script line
 * is cut into statements, and each statement goes by its keyword to the method that reads it; a
 * simulation block is first rewritten as ONCOMEVENT and SEND statements and then takes the same
 * path. Event statements append to the table and commands go to its last event, so the order in
 * the file matters. Errors travel as QmError up to readLines, which adds the line number and text.
 * Events stored before an error stay in the table, and clearing them is left to the caller.
 */
#include "scripting/ScriptParser.h"

#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/Language.h"
#include "frame/core/Paths.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Rounding.h"
#include "scripting/ScriptNumbers.h"

#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {

QString withoutQuotes(QString text) { return text.remove(QLatin1Char('"')); }

// One character is enough, so a "//" comment is recognised by its first slash.
bool isCommentStart(QChar c) { return c == u'!' || c == u'/' || c == u'\'' || c == u';'; }

// Reads the text of a file, one entry per line.
QStringList fileLines(const QString& path) {
    QFile file(path);
    // A file that exists but can't be opened is also reported as not found.
    if (!file.open(QIODevice::ReadOnly)) raiseError(err::FileNotFound, QString(), QStringLiteral("readScriptFile"));
    return textLines(fromCp1252(file.readAll()));
}

QString lineError(const QmError& e, int lineNumber, const QString& lineAsRead) {
    // The head with the line number is used twice, before the description and before the line as
    // it was read.
    const QString head = LoadResString(3080) + QLatin1Char(' ') + QString::number(lineNumber) + QStringLiteral(":  ");
    return head + e.description() + QStringLiteral("\r\n\r\n") + head + lineAsRead;
}

}  // namespace

// Takes the text between the first "(" and the next ")", so Wait(100) gives 100. That ")" ends the
// argument even inside quotes. Without a ")" the rest of the statement is taken, and without a "("
// the result is empty, which most callers below treat as a missing argument.
QString getScriptArgs(const QString& statement) {
    const qsizetype open = statement.indexOf(QLatin1Char('('));
    if (open < 0) return {};
    const qsizetype close = statement.indexOf(QLatin1Char(')'), open + 1);
    return close < 0 ? statement.mid(open + 1) : statement.mid(open + 1, close - open - 1);
}

// ensureWaitTimer may be empty; parseWaitCommand tests it before the call.
ScriptParser::ScriptParser(ScriptState& state, std::function<void(qint32)> ensureWaitTimer)
    : state_(state), ensureWaitTimer_(std::move(ensureWaitTimer)) {}

// Gives the path of an existing file, or an empty string when there is none. It raises nothing, so
// callers must test the result.
QString ScriptParser::findScriptFile(const QString& name) {
    if (name.isEmpty()) return {};
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo given(path);
    // An absolute path is tried as it stands and isn't searched for in the program's folders.
    if (given.isAbsolute()) return given.isFile() ? path : QString();
    const QString dir = programDir();
    // The program folder comes first, so a script there hides one of the same name in Scripting.
    for (const QString& candidate : {dir + QLatin1Char('/') + path, dir + QStringLiteral("/Scripting/") + path}) {
        if (QFileInfo(candidate).isFile()) return candidate;
    }
    return {};
}

void ScriptParser::readScriptFile(QString& path) {
    // The caller's variable is overwritten with the path found. It ends up empty when there is no
    // such file, and the method then returns without an error and with the state untouched.
    path = findScriptFile(path);
    if (path.isEmpty()) return;
    const bool simulation = path.right(3).toUpper() == QLatin1String("SIM");
    // The file is read before the name is stored, so one that can't be opened leaves the earlier
    // ScriptName in place.
    const QStringList lines = fileLines(path);
    state_.ScriptName = fileNamePart(path);
    readLines(lines, simulation);
}

void ScriptParser::readLines(const QStringList& lines, bool simulation) {
    int counter = 0;
    QString shown;  // the line an error shows: the line read, or a simulation block's first line
    try {
        while (counter < lines.size()) {
            const QString& raw = lines.at(counter);
            // Counting before parsing makes counter the number, from 1, of the line last read,
            // which is what the catch block reports.
            ++counter;
            shown = raw;
            const QString line = trimBlanks(raw);
            if (!simulation) {
                parseScriptLine(line);
                continue;
            }
            // A block: a "//" title line, the trigger and the answers separated by ";".
            if (!line.startsWith(QLatin1String("//"))) continue;
            // Moves the same counter as the outer loop, so the lines of a block aren't read again
            // as titles. A block cut off by the end of the file raises an error.
            const auto nextLine = [&] {
                if (counter >= lines.size()) raiseError(err::InputPastEndOfFile);
                return trimBlanks(lines.at(counter++));
            };
            const QString trigger = nextLine();
            // A trigger line of 68 04 becomes ONCOMEVENT(MSG="68 04").
            parseScriptStatement(QStringLiteral("ONCOMEVENT(MSG=\"") + trimBlanks(trigger) + QStringLiteral("\")"),
                                 state_.EventCount() - 1);
            const QString answers = nextLine();
            // Answers become SEND commands in the order written, so "01;02" sends 01 first. The
            // event index is worked out again here, because the trigger has just added the event
            // they belong to.
            for (const QString& answer : answers.split(QLatin1Char(';')))
                parseScriptStatement(QStringLiteral("SEND(\"") + trimBlanks(answer) + QStringLiteral("\")"),
                                     state_.EventCount() - 1);
        }
    } catch (const QmError& e) {
        // The number is kept and the source is extended in front; just the description is
        // reworded.
        throw QmError(e.number(), lineError(e, counter, shown), QStringLiteral("readScriptFile.") + e.source());
    }
}

// Splits at blanks and joins words again until an opened parenthesis is closed. Send("68 04") Beep
// comes as three words: the first stays open, the second completes the Send, and Beep stands
// alone.
void ScriptParser::parseScriptLine(const QString& line) {
    const QStringList words = line.split(QLatin1Char(' '));
    QString statement;
    for (const QString& word : words) {
        statement += word + QLatin1Char(' ');
        if (statement.contains(QLatin1Char('(')) && !statement.contains(QLatin1Char(')'))) continue;
        // The appended blank means there is a first character even for an empty word. Statements
        // completed before the comment sign have already been stored.
        if (isCommentStart(statement.at(0))) return;
        parseScriptStatement(statement, state_.EventCount() - 1);
        statement.clear();
    }
    // A statement left open at the end of the line is dropped.
}

void ScriptParser::parseScriptStatement(const QString& statementText, qint32 eventIndex) {
    const QString statement = trimBlanks(statementText);
    const qsizetype open = statement.indexOf(QLatin1Char('('));
    // The parenthesis is part of the keyword, so "WAIT" without one and "STOP(" with one match
    // nothing and are ignored. Upper case makes the spelling in the file irrelevant.
    const QString keyword = (open < 0 ? statement : statement.left(open + 1)).toUpper();
    if (keyword == QLatin1String("ONCOMEVENT(")) parseOnComEvent(statement);
    else if (keyword == QLatin1String("ONTMREVENT(")) parseOnTmrEvent(statement);
    else if (keyword == QLatin1String("ONLOADEVENT(")) parseOnLoadEvent(statement);
    else if (keyword == QLatin1String("SETPARAMETER(")) parseSetParameter(statement);
    else if (keyword == QLatin1String("WAIT(") || keyword == QLatin1String("IFPARAMETER("))
        parseWaitCommand(statement, eventIndex);
    else if (keyword == QLatin1String("SEND(")) parseSendCommand(statement, eventIndex);
    else if (keyword == QLatin1String("LOGGING(")) parseLoggingCommand(statement, eventIndex);
    else if (keyword == QLatin1String("TIMER(")) parseTimerCommand(statement, eventIndex);
    else if (keyword == QLatin1String("LOAD(")) parseLoadCommand(statement, eventIndex);
    else if (keyword == QLatin1String("RUN(")) parseShellCommand(statement, eventIndex, script::Run);
    else if (keyword == QLatin1String("SENDKEYS(")) parseShellCommand(statement, eventIndex, script::SendKeys);
    else if (keyword == QLatin1String("APPACTIVATE(")) parseShellCommand(statement, eventIndex, script::AppActivate);
    else if (keyword == QLatin1String("POPUP(")) parsePopupCommand(statement, eventIndex);
    else if (keyword == QLatin1String("STOP")) addScriptCommand(eventIndex, script::Stop, {});
    else if (keyword == QLatin1String("QUIT")) addScriptCommand(eventIndex, script::Quit, {});
    else if (keyword == QLatin1String("UNLOAD")) addScriptCommand(eventIndex, script::Unload, {});
    else if (keyword == QLatin1String("BEEP")) addScriptCommand(eventIndex, script::Beep, {});
    // Any other keyword is not ours: ignored.
}

// The reference points into the list, so it must not be used after another event is appended. A
// full table raises before anything is added.
ScriptEvent& ScriptParser::newEvent() {
    if (state_.EventCount() >= script::MaxCount) raiseError(err::Overflow);
    state_.Events.append(ScriptEvent{});
    state_.changed();
    return state_.Events.last();
}

ScriptEvent& ScriptParser::eventAt(qint32 eventIndex) {
    // With no events yet, callers pass EventCount() - 1, which is -1; a command before the first
    // event therefore ends here with an error.
    if (eventIndex < 0 || eventIndex >= state_.EventCount()) raiseError(err::SubscriptOutOfRange);
    return state_.Events[eventIndex];
}

// Shared by ONCOMEVENT and SETPARAMETER. Filters start at -1, so those not named in the arguments
// stay marked as not given.
void ScriptParser::readTriggerParts(ScriptTrigger& t, const QString& args) {
    t.Kind = script::OnComEvent;
    t.Srce = t.Dest = t.Cmd = -1;
    t.Data.clear();
    for (const QString& rawPart : args.split(QLatin1Char(','))) {
        const QString part = trimBlanks(rawPart);
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // A part without "=" is refused, which includes the empty part left by a trailing comma.
        if (eq < 0) raiseError(err::InvalidCall);
        const QString key = part.left(eq).toUpper();
        const QString value = trimBlanks(part.mid(eq + 1));
        // One part with a key and "=" is enough to arm the event.
        t.Active = -1;
        if (key == QLatin1String("SRCE")) t.Srce = parseScriptNumber(value);
        else if (key == QLatin1String("DEST")) t.Dest = parseScriptNumber(value);
        else if (key == QLatin1String("CMD")) t.Cmd = parseScriptNumber(value);
        else if (key == QLatin1String("DATA")) t.Data = HexToBytes(withoutQuotes(value));
        else {
            // Any other key names the whole frame; what follows it is not read.
            t.Msg = HexToBytes(withoutQuotes(value));
            // With a whole frame the filters are set to 0 instead of -1, replacing those read
            // earlier in the same statement.
            t.Srce = t.Dest = t.Cmd = 0;
            t.Data.clear();
            break;
        }
    }
    // SETPARAMETER leaves the table's length as it was, so this count is what tells the match
    // index that a trigger is different.
    state_.changed();
}

void ScriptParser::parseOnComEvent(const QString& statement) {
    ScriptEvent& event = newEvent();
    const QString args = getScriptArgs(statement);
    if (args.isEmpty()) raiseError(err::InvalidPropertyValue);
    readTriggerParts(event.Trigger, args);
}

void ScriptParser::parseOnTmrEvent(const QString& statement) {
    // The number is read before the event is added, so a value that doesn't fit raises with the
    // table unchanged.
    const qint16 timer = roundToInt16(scriptVal(getScriptArgs(statement)));
    ScriptEvent& event = newEvent();
    // No further changed() is needed, because the match index takes in just message events that
    // have a Msg.
    event.Trigger.Kind = script::OnTmrEvent;
    event.Trigger.TimerIndex = timer;
    event.Trigger.Active = -1;
}

void ScriptParser::parseOnLoadEvent(const QString&) {
    ScriptEvent& event = newEvent();
    event.Trigger.Kind = script::OnLoadEvent;
    event.Trigger.Active = -1;
}

void ScriptParser::parseSetParameter(const QString& statement) {
    // Works on the last event in the table and takes no index; with an empty table eventAt raises.
    ScriptEvent& event = eventAt(state_.EventCount() - 1);
    const QString args = getScriptArgs(statement);
    if (args.isEmpty()) raiseError(err::InvalidPropertyValue);
    readTriggerParts(event.Trigger, args);
    // The new trigger may now equal a frame the event sends: that frame would fire the event again.
    for (const ScriptCommand& c : event.Commands) {
        // A trigger without a Msg can't match here, since parseSendCommand refuses empty frames.
        if (c.Code == script::Send && c.sendFrame() == event.Trigger.Msg)
            throw QmError(err::errScriptSendLoop, LoadResString(10017), app::AppTitle);
    }
}

// The commands read in this class are stored through here, which keeps the index check and the
// limit in one place. The revision isn't counted up, as the match index depends on triggers alone.
void ScriptParser::addScriptCommand(qint32 eventIndex, quint8 code, const QString& arg) {
    ScriptEvent& event = eventAt(eventIndex);
    if (event.CommandCount() >= script::MaxCount) raiseError(err::Overflow);
    event.Commands.append(ScriptCommand{code, arg});
}

void ScriptParser::parseWaitCommand(const QString& statement, qint32 eventIndex) {
    // Tests the index before the callback below gets it; addScriptCommand would test it too late
    // for that.
    eventAt(eventIndex);
    const qint32 ms = roundToInt32(scriptVal(getScriptArgs(statement)));
    // Wait(1) and Wait(65535) are accepted, Wait(0) and Wait(65536) are not.
    if (ms < 1 || ms > 65535) throw QmError(err::errScriptWaitRange, LoadResString(10016), app::AppTitle);
    if (ensureWaitTimer_) ensureWaitTimer_(eventIndex);
    // Stored as a plain decimal whatever the spelling: Wait(&H64) is kept as "100".
    addScriptCommand(eventIndex, script::Wait, QString::number(ms));
}

void ScriptParser::parseSendCommand(const QString& statement, qint32 eventIndex) {
    ScriptEvent& event = eventAt(eventIndex);
    const QByteArray frame = HexToBytes(withoutQuotes(getScriptArgs(statement)));
    if (frame.isEmpty()) raiseError(err::InvalidPropertyValue);
    // An event that sends its own trigger frame would set itself off again. parseSetParameter
    // makes the same test from the other side, when the trigger changes after the commands.
    if (frame == event.Trigger.Msg) throw QmError(err::errScriptSendLoop, LoadResString(10017), app::AppTitle);
    // One character per byte, which sendFrame() turns back into the same bytes.
    addScriptCommand(eventIndex, script::Send, QString::fromLatin1(frame));
}

void ScriptParser::parseLoggingCommand(const QString& statement, qint32 eventIndex) {
    // Just "ON", in any case and with or without quotes, switches on; other arguments, an empty
    // one included, are stored as "0".
    const bool on = withoutQuotes(getScriptArgs(statement)).toUpper() == QLatin1String("ON");
    addScriptCommand(eventIndex, script::Logging, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// The parts may come in any order, unknown ones are skipped, and a later part overrides an earlier
// one with the same meaning. Without ON the timer is off, and without INDEX its number is 0.
void ScriptParser::parseTimerCommand(const QString& statement, qint32 eventIndex) {
    bool on = false;
    qint16 number = 0;
    qint16 interval = 0;
    for (const QString& rawPart : getScriptArgs(statement).split(QLatin1Char(','))) {
        const QString part = trimBlanks(rawPart);
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? part : part.left(eq)).toUpper();
        const QString value = eq < 0 ? QString() : trimBlanks(part.mid(eq + 1));
        if (key == QLatin1String("ON")) on = true;
        else if (key == QLatin1String("OFF")) on = false;
        else if (key == QLatin1String("INDEX")) number = roundToInt16(scriptVal(value));
        else if (key == QLatin1String("INTERVAL")) interval = roundToInt16(scriptVal(value));
    }
    // Timer(On, Index=2, Interval=500) is stored as 2, 500 and -1 with tabs between; the coloured
    // listing splits it there.
    addScriptCommand(eventIndex, script::Timer,
                     QStringLiteral("%1\t%2\t%3").arg(number).arg(interval).arg(on ? -1 : 0));
    // Switching a timer off needs no interval; switching it on does.
    if (on && interval == 0) raiseError(err::InvalidPropertyValue);
}

void ScriptParser::parseLoadCommand(const QString& statement, qint32 eventIndex) {
    eventAt(eventIndex);
    const QString name = withoutQuotes(getScriptArgs(statement));
    if (name.isEmpty()) raiseError(err::InvalidPropertyValue);
    // A missing script is reported while this file is read, with its line number. The name is
    // stored as written, without the folder it was found in.
    if (findScriptFile(name).isEmpty())
        throw QmError(err::errScriptFileNotFound, QStringLiteral("File not found: ") + name, app::AppTitle);
    addScriptCommand(eventIndex, script::Load, name);
}

void ScriptParser::parseShellCommand(const QString& statement, qint32 eventIndex, quint8 code) {
    eventAt(eventIndex);
    QString arg = getScriptArgs(statement);
    // Takes off one quote at each end and leaves those inside, so "edit "a b"" keeps the quotes
    // around a b.
    if (arg.startsWith(QLatin1Char('"'))) arg.remove(0, 1);
    if (arg.endsWith(QLatin1Char('"'))) arg.chop(1);
    // Tested after the quotes are gone, so an argument of just "" is refused as well.
    if (arg.isEmpty()) raiseError(err::InvalidPropertyValue);
    addScriptCommand(eventIndex, code, arg);
}

void ScriptParser::parsePopupCommand(const QString& statement, qint32 eventIndex) {
    eventAt(eventIndex);
    const QString arg = getScriptArgs(statement);
    if (arg.isEmpty()) raiseError(err::InvalidPropertyValue);
    // An unquoted argument is stored whole, commas included, and without a tab.
    if (!arg.startsWith(QLatin1Char('"'))) {
        addScriptCommand(eventIndex, script::Popup, arg);
        return;
    }
    const qsizetype close = arg.indexOf(QLatin1Char('"'), 1);
    const QString text = close < 0 ? QString() : arg.mid(1, close - 1);
    // Skips the closing quote and the comma. In "Hello", 5 the quote is at position 6, so reading
    // starts at 8 and finds 5; the stored argument is Hello, a tab and 5.
    const qint32 seconds = close < 0 ? 0 : roundToInt32(scriptVal(arg.mid(close + 2)));
    addScriptCommand(eventIndex, script::Popup, text + QLatin1Char('\t') + QString::number(seconds));
}

}  // namespace qm
