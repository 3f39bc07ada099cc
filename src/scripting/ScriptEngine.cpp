/*
 * Turns a script's triggers into action: an event kind is matched against the table, each hit runs
 * its commands from a program counter, and the effects go to the host, the shell or the timers. A
 * WAIT leaves the run and the event's own timer later resumes it at the stored counter. Because a
 * box can let other events in while a command runs, runs may nest; a depth counter finds the
 * outermost one, and only after it are queued loads and unloads carried out. A generation number,
 * raised whenever the table is emptied, tells older walks and runs to give up.
 */
#include "scripting/ScriptEngine.h"

#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/LogSink.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Rounding.h"
#include "scripting/ScriptListing.h"
#include "scripting/ScriptLoader.h"
#include "scripting/ScriptNumbers.h"
#include "scripting/ScriptParser.h"
#include "scripting/ShellHost.h"

namespace qm {

namespace {
const QString kLogPrefix = QStringLiteral("! Script: ");

QString quotedCall(const QString& name, const QString& argument) {
    return name + QStringLiteral("(\"") + argument + QStringLiteral("\")");
}

// The debug text of a command, after "Keyword n: ".
QString commandText(const ScriptCommand& c) {
    switch (c.Code) {
    case script::Send: return quotedCall(QStringLiteral("Send"), BytesToHex(c.sendFrame()));
    case script::Wait: return QStringLiteral("Wait(") + c.Arg + QLatin1Char(')');
    case script::Stop: return QStringLiteral("Stop");
    case script::Quit: return QStringLiteral("Quit");
    case script::Unload: return QStringLiteral("Unload");
    case script::Beep: return QStringLiteral("Beep");
    case script::Run: return quotedCall(QStringLiteral("Run"), c.Arg);
    case script::SendKeys: return quotedCall(QStringLiteral("SendKeys"), c.Arg);
    case script::AppActivate: return quotedCall(QStringLiteral("AppActivate"), c.Arg);
    case script::Popup: return quotedCall(QStringLiteral("Popup"), c.Arg);
    case script::Logging:
        return scriptVal(c.Arg) > 0 ? QStringLiteral("Logging(On)") : QStringLiteral("Logging(Off)");
    // The argument holds its parts separated by TABs, so "1 TAB 500 TAB 1" is shown as Timer(1,
    // 500, 1).
    case script::Timer: return QStringLiteral("Timer(") + c.Arg.split(QLatin1Char('\t')).join(QStringLiteral(", ")) + QLatin1Char(')');
    case script::Load: return QStringLiteral("Load");
    default: return {};
    }
}
}  // namespace

// Host and shell are kept as references, so both must outlive the engine.
ScriptEngine::ScriptEngine(ScriptEngineHost& host, ShellHost& shell, QObject* parent)
    : QObject(parent), host_(host), shell_(shell) {
    connect(&timers_, &ScriptTimers::scriptTimerTick, this, &ScriptEngine::OnTmrEvent_Timer);
    connect(&timers_, &ScriptTimers::waitEnded, this, &ScriptEngine::scrTmr_Timer);
}

// Appends to the table, so the check afterwards starts at the old event count and does not warn
// again about events that were there before. The callback asks for a wait timer under the event's
// index, the same index by which a WAIT and its tick find it.
void ScriptEngine::readScriptFile(QString& path) {
    const qint32 firstNew = state_.EventCount();
    ScriptParser(state_, [this](qint32 eventIndex) { timers_.scrTmr(eventIndex); }).readScriptFile(path);
    // Such an event loads and is listed; without a word its writer would wait for it in vain.
    for (qint32 i = firstNew; i < state_.EventCount(); ++i) {
        const ScriptTrigger& trigger = state_.Events.at(i).Trigger;
        if (canFire(trigger)) continue;
        // The texts go in through a single arg call, so a percent sequence inside the file name is
        // not taken for a placeholder. The event number is one-based: index 2 is reported as event
        // 3.
        WriteLogFile(QStringLiteral("! WARNING: Script %1: event %2, %3, can never fire: a message event fires only "
                                    "on the whole frame given with MSG=")
                         .arg(state_.ScriptFileName(), QString::number(i + 1), scriptTriggerText(trigger)));
    }
}

template <class Body>
void ScriptEngine::asAction(Body&& body) {
    // Depth is above 1 when a box opened by a command lets another event in. The inner action then
    // leaves a QUIT and the queued loads to the outer one, whose commands are still being run.
    ++depth_;
    try {
        body();
    } catch (...) {
        if (--depth_ == 0) {
            stopEverythingAfterQuit();
            // A failed action drops the loads and unloads it asked for. While the pending loop is
            // running the queue belongs to that loop, so it is left alone here.
            if (!runningPending_) pending_.clear();
        }
        throw;
    }
    if (--depth_ == 0) {
        stopEverythingAfterQuit();
        runPendingActions();
    }
}

void ScriptEngine::stopEverythingAfterQuit() {
    // Events after the QUIT in the same walk (or in a walk a box let in) still ran and may have started a timer
    // or a wait: a script that quit sends nothing more.
    if (!quitAsked_) return;
    // Cleared before the timers stop, so that the QUIT counts for this action only and a script
    // started later keeps its timers.
    quitAsked_ = false;
    timers_.stopAll();
}

void ScriptEngine::executeOnEvent(qint16 kind, const QByteArray& frame, qint32 timerNumber) {
    chain(u"executeOnEvent", [&] { asAction([&] { walk(kind, frame, timerNumber); }); });
}

// Does not look at the scripting switch itself; the caller decides whether events may fire. The
// generation is taken at the start and compared before each event, since a fired event may end
// with a different table in place.
void ScriptEngine::walk(qint16 kind, const QByteArray& frame, qint32 timerNumber) {
    if (state_.EventCount() == 0) return;
    const quint64 generation = generation_;
    if (kind == script::OnComEvent) {
        // A copy: the table may grow or change while the events run (a box lets other events in).
        const QList<qint32> hits = matchIndex_.eventsFor(state_, frame);
        for (const qint32 i : hits) {
            if (generation != generation_ || i >= state_.EventCount()) return;
            const ScriptTrigger& t = state_.Events.at(i).Trigger;
            // Tested again although the index gave the hit, because an event fired earlier in this
            // loop may have let the entry change.
            if (t.Kind == script::OnComEvent && t.Active != 0 && t.Msg == frame)
                fire(i, QStringLiteral("OnComEvent"));
        }
        return;
    }
    // Events appended during the walk are therefore not fired by it, while the check inside the
    // loop covers a table that has shrunk.
    const qint32 last = state_.EventCount() - 1;  // the bound is taken once
    for (qint32 i = 0; i <= last; ++i) {
        if (generation != generation_ || i >= state_.EventCount()) return;
        ScriptTrigger& t = state_.Events[i].Trigger;
        if (t.Kind != kind || t.Active == 0) continue;
        if (kind == script::OnTmrEvent) {
            if (t.TimerIndex != timerNumber) continue;
            fire(i, QStringLiteral("OnTmrEvent"));
        } else if (kind == script::OnLoadEvent) {
            // Cleared before firing, so a walk that starts while this event still runs cannot fire
            // it a second time.
            t.Active = 0;  // a load event runs once per reading
            fire(i, QStringLiteral("OnLoadEvent"));
        }
    }
}

void ScriptEngine::fire(qint32 eventIndex, const QString& kindName) {
    WriteLogFile(kLogPrefix + QStringLiteral("Executing ") + kindName);
    // An event has one counter and one wait timer. Firing it again while its WAIT is pending
    // starts over at the first command, and the WAIT reached then sets the same timer anew.
    state_.Events[eventIndex].ProgramCounter = 1;
    executeScriptCommands(eventIndex);
}

void ScriptEngine::executeScriptCommands(qint32 eventIndex) {
    chain(u"executeScriptCommands", [&] { runCommands(eventIndex); });
}

void ScriptEngine::send(const QByteArray& frame) {
    // With 999 frames waiting one more is accepted; with 1000 it is dropped, and the script
    // carries on with its next command.
    if (host_.queuedScriptFrames() >= MaxQueuedFrames) {
        WriteLogFile(QStringLiteral("! WARNING: script queue full, frame dropped: [") + BytesToHex(frame) +
                     QLatin1Char(']'));
        return;
    }
    host_.queueScriptFrame(frame);
}

void ScriptEngine::runCommands(qint32 eventIndex) {
    const quint64 generation = generation_;
    if (eventIndex < 0 || eventIndex >= state_.EventCount()) return;
    // The counter is one-based, so command i sits at list index i - 1, and a counter below 1
    // counts as the first command.
    for (qint32 i = std::max(state_.Events.at(eventIndex).ProgramCounter, 1);; ++i) {
        // Each step looks again: a pop-up box lets other events in, and a load from the menu may replace the table.
        if (generation != generation_ || eventIndex >= state_.EventCount()) return;
        ScriptEvent& event = state_.Events[eventIndex];
        if (i > event.CommandCount()) return;
        // Copied, because the table entry may be gone by the time a box opened by this command
        // closes.
        ScriptCommand command = event.Commands.at(i - 1);
        if (command.Code == script::AppActivate &&
            trimBlanks(command.Arg).toUpper() == (app::AppTitle + QLatin1Char('%')).toUpper()) {
            command.Arg = host_.mainCaption();
            event.Commands[i - 1].Arg = command.Arg;  // kept: the listings show the caption from now on
        }
        debugTrace([&] {
            return kLogPrefix + QStringLiteral("Executing Line %1 Keyword %2: ").arg(eventIndex + 1).arg(i + 1) +
                   commandText(command);
        });
        switch (command.Code) {
        case script::Send: send(command.sendFrame()); break;
        case script::Wait: {
            ClassicTimer& timer = timers_.scrTmr(eventIndex);
            timer.setInterval(roundToInt32(scriptVal(command.Arg)));
            timer.setEnabled(true);
            // Resuming starts behind the WAIT: one that is command 2 stores 3. If it was the last
            // command, the resumed run finds nothing left and returns.
            event.ProgramCounter = i + 1;
            return;
        }
        // Ends this event only; the walk goes on to later events of the same kind.
        case script::Stop: return;
        case script::Quit:
            // Noted only inside an action, because only the end of an action reads and clears the
            // flag.
            if (depth_ > 0) quitAsked_ = true;
            setScriptingState(false);
            return;
        // Queued rather than done here, since emptying the table now would pull it from under the
        // runs still in progress. Commands behind it in this event are not run.
        case script::Unload: pending_.push_back({true, {}}); return;
        case script::Beep: shell_.beep(); break;
        case script::Run:
        case script::SendKeys:
        case script::AppActivate:
        case script::Popup: runShellCommand(command.Code, command.Arg); break;
        case script::Logging: host_.setBusLogging(scriptVal(command.Arg) > 0); break;
        case script::Timer: {
            const QStringList parts = command.Arg.split(QLatin1Char('\t'));
            // The three parts are timer number, interval and on/off; parts beyond the third are
            // ignored.
            if (parts.size() < 3) raiseError(err::SubscriptOutOfRange);
            ClassicTimer& timer = timers_.OnTmrEvent(roundToInt16(scriptVal(parts.at(0))));
            timer.setInterval(roundToInt32(scriptVal(parts.at(1))));
            timer.setEnabled(scriptVal(parts.at(2)) != 0);
            if (generation == generation_ && eventIndex < state_.EventCount())
                state_.Events[eventIndex].ProgramCounter = i + 1;
            break;
        }
        case script::Load: pending_.push_back({false, command.Arg}); return;
        default: break;
        }
    }
}

void ScriptEngine::runShellCommand(quint8 code, QString& argument) {
    switch (code) {
    case script::Run: shell_.run(argument); return;
    case script::SendKeys: shell_.sendKeys(argument); return;
    case script::AppActivate:
        // The caption is written back through the reference, so the caller sees the title that was
        // really used.
        if (trimBlanks(argument).toUpper() == (app::AppTitle + QLatin1Char('%')).toUpper())
            argument = host_.mainCaption();
        shell_.appActivate(argument);
        return;
    case script::Popup: {
        // A text that was not quoted has no TAB: the whole text, and the box stays.
        const qsizetype tab = argument.indexOf(QLatin1Char('\t'));
        const QString text = tab < 0 ? argument : argument.left(tab);
        // "Hello TAB 5" gives the text "Hello" and 5 seconds; a negative time is raised to 0
        // below.
        const int seconds = tab < 0 ? 0 : roundToInt32(scriptVal(argument.mid(tab + 1)));
        shell_.popup(text, std::max(seconds, 0), app::AppTitle + QStringLiteral(" Script Host"), 64);
        return;
    }
    default: return;
    }
}

void ScriptEngine::OnTmrEvent_Timer(qint32 index) {
    // A tick that comes while an event of this timer still runs (its box is open) is skipped: boxes do not pile up.
    if (busyTimers_.contains(index)) return;
    // Marked per timer number, so other script timers can still fire meanwhile. The mark has to
    // come off after the handler, or this timer would stay silent from then on.
    busyTimers_.insert(index);
    runHandler(host_.boxOwner(), u"OnTmrEvent_Timer", app::AppTitle,
               [&] { executeOnEvent(script::OnTmrEvent, {}, index); });
    busyTimers_.remove(index);
}

void ScriptEngine::scrTmr_Timer(qint32 index) {
    // Switched off before the commands run, making the wait one-shot. Doing it afterwards would
    // cancel a further WAIT that the resumed event has just started on the same timer.
    if (timers_.hasScrTmr(index)) timers_.scrTmr(index).setEnabled(false);
    // Goes straight to the commands instead of firing the event, which would set the counter back
    // to 1. The action wrapper is still needed for a QUIT, LOAD or UNLOAD behind the WAIT.
    runHandler(host_.boxOwner(), u"scrTmr_Timer", app::AppTitle,
               [&] { asAction([&] { executeScriptCommands(index); }); });
}

void ScriptEngine::runPendingActions() {
    if (runningPending_) return;  // the loop below picks up what a load's own load events ask for
    runningPending_ = true;
    int loads = 0;
    try {
        while (!pending_.empty()) {
            const PendingAction action = pending_.front();
            pending_.pop_front();
            if (action.unload) {
                // The table is emptied first so that the host is told there are no events left.
                clearAndUnloadScripting();
                setScriptingState(false);
                continue;
            }
            // Stops scripts that keep loading each other: 16 loads pass, and the 17th empties the
            // table, switches scripting off and raises the error. The count covers one draining of
            // the queue.
            if (++loads > MaxLoadChain) {
                pending_.clear();
                clearAndUnloadScripting();
                setScriptingState(false);
                raiseError(err::OutOfStackSpace, LoadResString(3094).replace(QStringLiteral("%%"), action.file),
                           app::AppTitle);
            }
            QString path = action.file;
            try {
                loadScriptFile(path, true);
            } catch (const QmError& e) {
                // A script that failed to load is not left half-read; the error names the file it was in.
                pending_.clear();
                clearAndUnloadScripting();
                setScriptingState(false);
                throw withFileInFront(e, path);
            }
        }
    } catch (...) {
        // Must be reset on failure too, as otherwise every later call would return at once and no
        // LOAD or UNLOAD would be carried out again.
        runningPending_ = false;
        throw;
    }
    runningPending_ = false;
}

void ScriptEngine::setScriptingState(bool turnedOn) {
    chain(u"setScriptingState", [&] {
        host_.showScriptingState(turnedOn, state_.EventCount() > 0);
        debugTrace(kLogPrefix + QStringLiteral("Setting Scripting state to ") +
                   (turnedOn ? QStringLiteral("On") : QStringLiteral("Off")));
        // Switching on starts no timer; the script's own commands do that.
        if (!turnedOn) timers_.stopAll();
    });
}

void ScriptEngine::clearAndUnloadScripting() {
    chain(u"clearAndUnloadScripting", [&] {
        state_.clear();
        // Even if a new script of the same size is loaded next, runs begun on the old table see
        // the changed number and stop.
        ++generation_;
        timers_.removeWaitTimers();
        timers_.stopAll();
    });
}

void ScriptEngine::loadScriptFile(QString& path, bool silent) {
    chain(u"loadNewScriptFile", [&] {
        // Timers are stopped before the table is emptied, and scripting comes back on only if the
        // new file brought at least one event.
        setScriptingState(false);
        clearAndUnloadScripting();
        host_.reloadLoadedScriptForms();
        try {
            readScriptFile(path);
        } catch (const QmError&) {
            // Whoever asked for the load, no half-read table stays behind.
            clearAndUnloadScripting();
            throw;
        }
        WriteLogFile(kLogPrefix + QStringLiteral("Loaded file: ") + state_.ScriptFileName());
        WriteLogFile(kLogPrefix + QStringLiteral("Lines loaded: ") + QString::number(state_.EventCount()));
        host_.reloadLoadedScriptForms();
        setScriptingState(state_.EventCount() > 0);
        if (!silent) showScriptLoadedMessage(host_.boxOwner(), state_.EventCount());
        // Load events come after the message box, and the switch is read from the host at that
        // moment instead of being assumed from the event count.
        if (host_.scriptingEnabled()) executeOnEvent(script::OnLoadEvent);
    });
}

}  // namespace qm
