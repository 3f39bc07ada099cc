#pragma once
// The event table of the loaded script: what a script or simulation file turns into, what the engine runs and
// the listings show. Plain data; the reader fills it, the engine walks it.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace qm {

namespace script {
// Event kinds.
constexpr qint16 OnComEvent = 0;
constexpr qint16 OnTmrEvent = 1;
constexpr qint16 OnLoadEvent = 2;

// Command codes.
constexpr quint8 Send = 3;
constexpr quint8 Wait = 4;
constexpr quint8 Stop = 5;
constexpr quint8 Quit = 6;
constexpr quint8 Unload = 7;
constexpr quint8 Beep = 8;
constexpr quint8 Run = 9;
constexpr quint8 SendKeys = 10;
constexpr quint8 AppActivate = 11;
constexpr quint8 Popup = 12;
constexpr quint8 Logging = 13;
constexpr quint8 Timer = 14;
constexpr quint8 Load = 17;

// A script holds at most this many events, an event at most this many commands.
constexpr int MaxCount = 32767;
}  // namespace script

struct ScriptTrigger {
    qint16 Active = 0;  // -1 armed, 0 not
    qint16 Kind = 0;
    qint16 TimerIndex = 0;
    qint16 Srce = 0, Dest = 0, Cmd = 0;  // filters of a message event; -1: not given
    QByteArray Data;
    QByteArray Msg;  // the whole frame that fires a message event
};

// Whether any frame, tick or load can ever fire the event. A message event fires only on the whole frame of its
// MSG; its SRCE, DEST, CMD and DATA filters are kept and listed but match nothing.
inline bool canFire(const ScriptTrigger& t) { return t.Kind != script::OnComEvent || !t.Msg.isEmpty(); }

struct ScriptCommand {
    quint8 Code = 0;
    // The stored argument. SEND keeps its frame here one byte per character (sendFrame() gives it back).
    QString Arg;

    QByteArray sendFrame() const { return Arg.toLatin1(); }
};

struct ScriptEvent {
    ScriptTrigger Trigger;
    QList<ScriptCommand> Commands;  // command i (from 1) is Commands[i - 1]
    qint32 ProgramCounter = 0;

    qint32 CommandCount() const { return qint32(Commands.size()); }
};

struct ScriptState {
    QString ScriptName;
    QList<ScriptEvent> Events;

    qint32 EventCount() const { return qint32(Events.size()); }
    // The names the rest of the program knows the fields by.
    const QString& ScriptFileName() const { return ScriptName; }
    const QList<ScriptEvent>& ScriptEvents() const { return Events; }
    qint32 ScriptEventCount() const { return EventCount(); }

    // Counts every change of a trigger or of the table's length, so an index over it knows when to rebuild.
    quint64 revision = 0;
    void changed() { ++revision; }

    void clear() {
        ScriptName.clear();
        Events.clear();
        changed();
    }
};

// Message events by their trigger frame, in table order: a received frame finds its events in one look-up.
class ScriptMatchIndex {
public:
    // The events whose Msg is `frame`, in table order; empty when none. Rebuilt when the table changed.
    const QList<qint32>& eventsFor(const ScriptState& state, const QByteArray& frame);

private:
    QHash<QByteArray, QList<qint32>> byMsg_;
    quint64 revision_ = ~quint64(0);
    qsizetype builtCount_ = -1;
};

}  // namespace qm
