#pragma once
// Runs the loaded script: message events on received frames, timer events on script-timer ticks and load events
// once after a script is read. Frames leave through the owner's script queue; programs, keys and pop-ups go
// through the shell host. Nothing a script does can run a shell, write a file of its own or hang the program:
// the send queue is bounded, a timer does not tick into an event of its own that is still running, and loads
// and unloads wait until the events that asked for them have returned.
#include "scripting/ScriptModel.h"
#include "scripting/ScriptTimers.h"

#include <QObject>
#include <QSet>

#include <deque>

class QWidget;

namespace qm {

class ShellHost;

// What the engine needs of its owner (the main window in the program, a recorder in tests).
class ScriptEngineHost {
public:
    virtual ~ScriptEngineHost() = default;
    // The script transmit queue: one frame per tick goes to the bus marked as sent by the script.
    virtual void queueScriptFrame(const QByteArray& frame) = 0;
    virtual int queuedScriptFrames() const = 0;
    // The bus log switched as its menu item does.
    virtual void setBusLogging(bool on) = 0;
    // The Enable Scripting item: its check `on`, enabled while `hasEvents`; status panel 2; the View loaded script
    // item enabled while `hasEvents`.
    virtual void showScriptingState(bool on, bool hasEvents) = 0;
    // The check of Enable Scripting.
    virtual bool scriptingEnabled() const = 0;
    // The main window's caption (APPACTIVATE of the program's own title).
    virtual QString mainCaption() const = 0;
    // Owner of the boxes.
    virtual QWidget* boxOwner() { return nullptr; }
    // Open viewers of the loaded script show the table again.
    virtual void reloadLoadedScriptForms() {}
};

class ScriptEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxQueuedFrames = 1000;  // a SEND beyond is dropped with a warning line
    static constexpr int MaxLoadChain = 16;       // loads one after the other from one action

    ScriptEngine(ScriptEngineHost& host, ShellHost& shell, QObject* parent = nullptr);

    ScriptState& state() { return state_; }
    const ScriptState& state() const { return state_; }
    ScriptTimers& timers() { return timers_; }

    // Appends the events of a file (the caller empties the table first); see ScriptParser::readScriptFile.
    void readScriptFile(QString& path);

    // Fires the events of one kind: script::OnComEvent with the received frame, OnTmrEvent with a timer number,
    // OnLoadEvent with nothing.
    void executeOnEvent(qint16 kind, const QByteArray& frame = {}, qint32 timerNumber = 0);
    // Runs an event's commands from its program counter.
    void executeScriptCommands(qint32 eventIndex);
    // One of RUN, SENDKEYS, APPACTIVATE and POPUP; APPACTIVATE of the program's own title and "%" puts the main
    // window's caption into `argument`.
    void runShellCommand(quint8 code, QString& argument);

    // Tick handlers of the script timers and the WAIT timers; errors end in the common error box.
    void OnTmrEvent_Timer(qint32 index);
    void scrTmr_Timer(qint32 index);

    // Sets the scripting switch and what shows it. Switching off stops every script timer and pending WAIT.
    void setScriptingState(bool turnedOn);
    // Empties the table and stops every timer of the script.
    void clearAndUnloadScripting();
    // Replaces the loaded script by a file and runs its load events while scripting is on. `path` becomes the
    // resolved path (empty when not found). Unless silent, tells how many events were loaded.
    void loadScriptFile(QString& path, bool silent);

private:
    struct PendingAction {
        bool unload = false;
        QString file;  // LOAD
    };

    void walk(qint16 kind, const QByteArray& frame, qint32 timerNumber);
    void fire(qint32 eventIndex, const QString& kindName);
    void runCommands(qint32 eventIndex);
    void send(const QByteArray& frame);
    // Runs `body` as one action of the engine: LOAD and UNLOAD asked for meanwhile happen once it has returned.
    template <class Body>
    void asAction(Body&& body);
    void runPendingActions();
    // After an action in which a QUIT ran: every script timer and wait stopped, those started after it too.
    void stopEverythingAfterQuit();

    ScriptEngineHost& host_;
    ShellHost& shell_;
    ScriptState state_;
    ScriptTimers timers_;
    ScriptMatchIndex matchIndex_;
    quint64 generation_ = 0;  // counts the table's emptying: a walk or run of an older table stops
    int depth_ = 0;
    bool runningPending_ = false;
    bool quitAsked_ = false;  // a QUIT ran in the action under way
    std::deque<PendingAction> pending_;
    QSet<qint32> busyTimers_;
};

}  // namespace qm
