#pragma once
// Reads script files (statements) and simulation files (blocks of a title, a trigger and its answers) into the
// event table. Pure: no widgets, no timers of its own; a WAIT asks the owner for its event's wait timer.
#include "scripting/ScriptModel.h"

#include <QStringList>

#include <functional>

namespace qm {

class ScriptParser {
public:
    // `ensureWaitTimer` is called with the event index of every WAIT read (the engine makes that event's timer).
    explicit ScriptParser(ScriptState& state, std::function<void(qint32)> ensureWaitTimer = {});

    // Reads one file and appends its events. `path` becomes the full path found, or empty when there is none
    // (no error then: table and name stay as they were). A reading error names the line it was raised in.
    void readScriptFile(QString& path);
    // The full path of a script: an absolute path, else the program's folder, else its "Scripting" folder.
    // Empty when none exists. "\" and "/" both separate folders.
    static QString findScriptFile(const QString& name);

    // Reading from text: the lines of a script or a simulation file (what readScriptFile does after opening).
    void readLines(const QStringList& lines, bool simulation);

    void parseScriptLine(const QString& line);
    void parseScriptStatement(const QString& statement, qint32 eventIndex);

private:
    void parseOnComEvent(const QString& statement);
    void parseOnTmrEvent(const QString& statement);
    void parseOnLoadEvent(const QString& statement);
    void parseSetParameter(const QString& statement);
    void readTriggerParts(ScriptTrigger& trigger, const QString& args);
    void parseWaitCommand(const QString& statement, qint32 eventIndex);
    void parseSendCommand(const QString& statement, qint32 eventIndex);
    void parseLoggingCommand(const QString& statement, qint32 eventIndex);
    void parseTimerCommand(const QString& statement, qint32 eventIndex);
    void parseLoadCommand(const QString& statement, qint32 eventIndex);
    void parseShellCommand(const QString& statement, qint32 eventIndex, quint8 code);
    void parsePopupCommand(const QString& statement, qint32 eventIndex);
    void addScriptCommand(qint32 eventIndex, quint8 code, const QString& arg);
    ScriptEvent& newEvent();
    ScriptEvent& eventAt(qint32 eventIndex);

    ScriptState& state_;
    std::function<void(qint32)> ensureWaitTimer_;
};

// The argument text of a statement: after the first "(" up to the first ")" after it.
QString getScriptArgs(const QString& statement);

}  // namespace qm
