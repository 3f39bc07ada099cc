// Running scripts: which events a frame, a timer tick or a load fires, what each command does, the log lines, and
// the guards that keep a script from looping, piling up boxes or running a replaced table.
#include "ScriptEngineBench.h"

#include "frame/core/Language.h"
#include "frame/core/QmError.h"
#include "frame/widgets/QtDialogs.h"
#include "scripting/ScriptLoader.h"
#include "support/EventWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>

using namespace qm;

namespace {

// Loads small scripts into a script engine and checks what the engine then does with frames, timer
// ticks and loads. A test writes a script to disk and loads it, then passes frames to
// executeOnEvent, calls OnTmrEvent_Timer directly or lets the event loop run timers and waits. The
// effects are read back from the bench: frames sent, shell calls, log lines and message boxes.
// These lists keep growing during a test, so a test with several parts clears them or counts on
// from the earlier total. The last two tests work without the bench, on the window search and the
// timed box.
QByteArray bytes(const char* hex) { return HexToBytes(QString::fromLatin1(hex)); }

class ScriptEngineTest : public ::testing::Test, protected qmtest::ScriptEngineBench {
protected:
    // DebugMode is global to the program, so it is cleared on both sides of a test: the one that
    // sets it cannot add command lines to the log of the next, even when a failed ASSERT ends it
    // early.
    void SetUp() override { app::DebugMode = false; }
    void TearDown() override { app::DebugMode = false; }

    // Writes the script into the Scripting folder and loads it as a script's LOAD does.
    void load(const QString& text, const QString& name = QStringLiteral("test.qsc")) {
        program.writeScript(name, text);
        QString path = name;
        // The path goes in as a named variable because the engine takes it by reference and may
        // replace it with the full path it found. The true asks for a load without the box that
        // counts the events.
        engine.loadScriptFile(path, true);
    }
    // Keeps the order and the repeats of the log, so a test can check how often something was
    // logged as well as whether it was.
    QStringList linesStartingWith(const QString& prefix) const {
        QStringList out;
        for (const QString& l : log.lines)
            if (l.startsWith(prefix)) out.append(l);
        return out;
    }
    QStringList sentHex() const {
        QStringList out;
        for (const QByteArray& f : host.frames) out.append(BytesToHex(f));
        return out;
    }
};

TEST_F(ScriptEngineTest, OnlyTheWholeFrameFiresItsEventsInTableOrder) {
    // Events 1 and 3 share one trigger and event 2 has filters that fit the same frame. The three
    // different SEND frames show which events ran and in what order.
    load("ONCOMEVENT(MSG=\"80 04 BF 11 01 2B\")\nSEND(\"01 01\")\n"
         "ONCOMEVENT(SRCE=80, DEST=BF, CMD=11)\nSEND(\"02 02\")\n"
         "ONCOMEVENT(MSG=\"80 04 BF 11 01 2B\")\nSEND(\"03 03\")\n");
    // Without this the silence checked below would prove nothing: with scripting off no frame
    // could fire an event anyway.
    ASSERT_TRUE(host.scripting);
    engine.executeOnEvent(script::OnComEvent, bytes("80 04 BF 11 01 2C"));  // the checksum differs
    // The same frame without its last byte: a matching beginning is not enough to fire.
    engine.executeOnEvent(script::OnComEvent, bytes("80 04 BF 11 01"));
    EXPECT_TRUE(host.frames.isEmpty());
    engine.executeOnEvent(script::OnComEvent, bytes("80 04 BF 11 01 2B"));
    // The filter-only event fires on no frame.
    EXPECT_EQ(sentHex(), (QStringList{"01 01", "03 03"}));
    // One line for each event that ran, although DebugMode is off; only the lines for single
    // commands depend on it.
    EXPECT_EQ(linesStartingWith("! Script: Executing"),
              (QStringList{"! Script: Executing OnComEvent", "! Script: Executing OnComEvent"}));
}

TEST_F(ScriptEngineTest, DebugModeLogsEachCommand) {
    // The frame sent ends in 2C and the trigger in 2B. They have to differ, because the parser
    // refuses an event that sends its own trigger.
    load("ONCOMEVENT(MSG=\"80 04 BF 11 01 2B\")\nSEND(\"80 04 BF 11 01 2C\")\nBEEP\nRUN(\"xterm\")\n"
         "POPUP(\"Hello\",5)\nLOGGING(ON)\nTIMER(ON, INDEX=1, INTERVAL=500)\nTIMER(OFF, INDEX=1)\nWAIT(100)\n"
         "ONCOMEVENT(MSG=\"01 01\")\nSTOP\nONCOMEVENT(MSG=\"02 02\")\nQUIT\n");
    // Set only after the load, so that the load itself adds exactly the two lines skipped below.
    app::DebugMode = true;
    engine.executeOnEvent(script::OnComEvent, bytes("80 04 BF 11 01 2B"));
    engine.executeOnEvent(script::OnComEvent, bytes("01 01"));
    engine.executeOnEvent(script::OnComEvent, bytes("02 02"));
    const QString p = QStringLiteral("! Script: Executing Line ");
    // Keywords count from 2 because the event statement is keyword 1 of its line. Arguments appear
    // as stored: POPUP joins text and seconds with a TAB, and TIMER holds index, interval and -1
    // for ON, while OFF without an interval gives 0 and 0.
    EXPECT_EQ(log.lines.mid(2),  // after the two lines of the load
              (QStringList{"! Script: Executing OnComEvent", p + "1 Keyword 2: Send(\"80 04 BF 11 01 2C\")",
                           p + "1 Keyword 3: Beep", p + "1 Keyword 4: Run(\"xterm\")",
                           p + "1 Keyword 5: Popup(\"Hello\t5\")", p + "1 Keyword 6: Logging(On)",
                           p + "1 Keyword 7: Timer(1, 500, -1)", p + "1 Keyword 8: Timer(1, 0, 0)",
                           p + "1 Keyword 9: Wait(100)", "! Script: Executing OnComEvent", p + "2 Keyword 2: Stop",
                           "! Script: Executing OnComEvent", p + "3 Keyword 2: Quit",
                           "! Script: Setting Scripting state to Off"}));
    // The stored "Hello", TAB, "5" has been split again into text and seconds by the time it
    // reaches the shell. The last two parts are the box title and its style.
    EXPECT_EQ(shell.calls, (QStringList{"beep", "run xterm", "popup Hello|5|Quillmar Script Host|64"}));
    EXPECT_EQ(host.logging, QList<bool>{true});
}

TEST_F(ScriptEngineTest, WaitPausesTheEventAndGoesOnWhereItStopped) {
    load("ONCOMEVENT(MSG=\"01 01\")\nSEND(\"0A 0A\")\nWAIT(100)\nSEND(\"0B 0B\")\n");
    engine.executeOnEvent(script::OnComEvent, bytes("01 01"));
    // executeOnEvent returns at the WAIT instead of blocking for 100 ms; the rest of the event
    // needs a running event loop.
    EXPECT_EQ(sentHex(), QStringList{"0A 0A"});
    ASSERT_TRUE(qmtest::waitUntil([&] { return host.frames.size() == 2; }));
    EXPECT_EQ(sentHex(), (QStringList{"0A 0A", "0B 0B"}));
    // Only a lower bound is checked, since a busy machine may continue the event later but must
    // not do so earlier.
    EXPECT_GE(host.queuedAt.at(1) - host.queuedAt.at(0), 100);
}

TEST_F(ScriptEngineTest, ScriptTimersFireTheirEventsUntilSwitchedOff) {
    // The load event starts timer 1 only. Its two events stand on either side of one for timer 2,
    // whose frame 0C 0C must therefore never show up.
    load("ONLOADEVENT()\nTIMER(ON, INDEX=1, INTERVAL=50)\n"
         "ONTMREVENT(1)\nSEND(\"0A 0A\")\nONTMREVENT(2)\nSEND(\"0C 0C\")\nONTMREVENT(1)\nSEND(\"0B 0B\")\n"
         "ONCOMEVENT(MSG=\"01 01\")\nTIMER(OFF, INDEX=1)\n");
    ASSERT_TRUE(qmtest::waitUntil([&] { return host.frames.size() >= 4; }));
    // Four frames are two ticks, each running both events of timer 1 in table order.
    EXPECT_EQ(sentHex().mid(0, 4), (QStringList{"0A 0A", "0B 0B", "0A 0A", "0B 0B"}));
    engine.executeOnEvent(script::OnComEvent, bytes("01 01"));
    // Counted after the switch-off, because more than four frames may have gone out by then.
    const auto sent = host.frames.size();
    // 120 ms covers two intervals of 50 ms, so a timer still running would be due when the events
    // are processed next.
    QThread::msleep(120);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.frames.size(), sent);
}

TEST_F(ScriptEngineTest, LoadEventRunsOncePerReading) {
    load("ONLOADEVENT()\nSEND(\"0A 0A\")\n");
    // The load has already run the event, so firing it by hand must add nothing. Reading the same
    // text again makes it due once more, which gives the second frame below.
    engine.executeOnEvent(script::OnLoadEvent);
    EXPECT_EQ(sentHex(), QStringList{"0A 0A"});
    load("ONLOADEVENT()\nSEND(\"0A 0A\")\n");
    EXPECT_EQ(host.frames.size(), 2);
}

TEST_F(ScriptEngineTest, QuitSwitchesScriptingOffAndTheWalkGoesOn) {
    load("ONLOADEVENT()\nTIMER(ON, INDEX=3, INTERVAL=20)\nONCOMEVENT(MSG=\"01 01\")\nQUIT\nSEND(\"0A 0A\")\n"
         "ONCOMEVENT(MSG=\"01 01\")\nSEND(\"0B 0B\")\n");
    // Makes sure there is a running timer for QUIT to stop; otherwise the count of 0 below would
    // hold without it.
    ASSERT_TRUE(engine.timers().OnTmrEvent(3).isTicking());
    engine.executeOnEvent(script::OnComEvent, bytes("01 01"));
    EXPECT_FALSE(host.scripting);
    // QUIT ends its own event, so 0A 0A is not sent, but the second event on the same frame still
    // has its turn.
    EXPECT_EQ(sentHex(), QStringList{"0B 0B"});
    // Scripting off stops the script's timers; switching it on again does not restart them.
    EXPECT_EQ(engine.timers().runningCount(), 0);
    engine.setScriptingState(true);
    EXPECT_EQ(engine.timers().runningCount(), 0);
}

// QUIT stops the whole script: the timers and waits that events after it in the same walk start are stopped too,
// whether the walk is a frame's or a timer tick's, so nothing more is sent.
TEST_F(ScriptEngineTest, QuitStopsTheTimersAndWaitsLaterEventsOfTheWalkStart) {
    // Each thing that could outlive QUIT has its own frame: 0B 0B would come from the wait and 0C
    // 0C from timer 2. Only 0A 0A, sent before the wait, may appear.
    const QString later = QStringLiteral("SEND(\"0A 0A\")\nTIMER(ON, INDEX=2, INTERVAL=20)\nWAIT(20)\nSEND(\"0B 0B\")\n"
                                         "ONTMREVENT(2)\nSEND(\"0C 0C\")\n");
    struct Case {
        const char* walk;
        QString script;
        std::function<void()> fire;
    };
    const Case cases[] = {
        {"a frame", "ONCOMEVENT(MSG=\"01 01\")\nQUIT\nONCOMEVENT(MSG=\"01 01\")\n" + later,
         [&] { engine.executeOnEvent(script::OnComEvent, bytes("01 01")); }},
        {"a timer tick", "ONTMREVENT(5)\nQUIT\nONTMREVENT(5)\n" + later, [&] { engine.OnTmrEvent_Timer(5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walk);
        // Loading also switches scripting on again after the QUIT of the previous case.
        load(c.script);
        // Drops the 0A 0A of the previous case, which would otherwise be counted in this one.
        host.frames.clear();
        c.fire();
        EXPECT_FALSE(host.scripting);
        EXPECT_EQ(sentHex(), QStringList{"0A 0A"}) << "the later event still ran up to its wait";
        // Checked before the event loop runs again, so the timer has to be stopped by the end of
        // the walk and not at its first tick.
        EXPECT_EQ(engine.timers().runningCount(), 0);
        // Well past the timer's and the wait's 20 ms: nothing more.
        qmtest::waitUntil([] { return false; }, 80);
        EXPECT_EQ(sentHex(), QStringList{"0A 0A"});
    }
    // An error in a timer tick ends in a box and is not thrown, so an empty list is the only sign
    // that the tick went without one.
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// An event that nothing can fire (a message event with filters only: only its whole frame fires one) loads and
// is listed as before, and the load says so in one warning line per such event.
TEST_F(ScriptEngineTest, AnEventThatCanNeverFireIsNamedAtLoad) {
    // Event 4 begins as a load event, but SETPARAMETER turns it into a message event with a filter
    // only. Event 5 has neither a frame nor a filter. Events 2 and 3 can fire and must not be
    // named.
    load("ONCOMEVENT(SRCE=68, CMD=23)\nSEND(\"0A 0A\")\nONCOMEVENT(MSG=\"01 01\")\nSEND(\"0B 0B\")\n"
         "ONTMREVENT(1)\nBEEP\nONLOADEVENT()\nSETPARAMETER(DEST=3B)\nONCOMEVENT(DATA=\"\")\n",
         QStringLiteral("filters.qsc"));
    EXPECT_EQ(engine.state().EventCount(), 5);
    EXPECT_TRUE(host.scripting);
    // The warnings number events from 1, unlike the Events list, which starts at 0, and show
    // filters as two hex digits in quotes.
    EXPECT_EQ(linesStartingWith("! WARNING"),
              (QStringList{"! WARNING: Script filters.qsc: event 1, OnComEvent(Srce=\"68\", Cmd=\"23\"), can never fire: "
                           "a message event fires only on the whole frame given with MSG=",
                           "! WARNING: Script filters.qsc: event 4, OnComEvent(Dest=\"3B\"), can never fire: a message "
                           "event fires only on the whole frame given with MSG=",
                           "! WARNING: Script filters.qsc: event 5, OnComEvent(), can never fire: a message event fires "
                           "only on the whole frame given with MSG="}));
    // The start-up script is read the same way.
    log.lines.clear();
    engine.clearAndUnloadScripting();
    program.writeScript("_Default.qsc", "ONCOMEVENT(CMD=23)\nBEEP\n");
    // An empty command line names no script, so _Default.qsc is read.
    loadStartupScript(engine, {});
    EXPECT_EQ(engine.state().EventCount(), 1);
    EXPECT_EQ(linesStartingWith("! WARNING").size(), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ScriptEngineTest, UnloadAndLoadActAfterTheWalk) {
    // Written before the script that loads it, because the parser already rejects a LOAD whose
    // file cannot be found. Its message event has the same trigger as the old script, so a walk
    // that carried on into the new table would send 0D 0D.
    program.writeScript("other.qsc", "ONLOADEVENT()\nSEND(\"0C 0C\")\nONCOMEVENT(MSG=\"01 01\")\nSEND(\"0D 0D\")\n");
    // LOAD ends its own event, so FF FF is not sent, while the second event on the frame still
    // sends 0A 0A.
    load("ONCOMEVENT(MSG=\"01 01\")\nLOAD(\"other.qsc\")\nSEND(\"FF FF\")\nONCOMEVENT(MSG=\"01 01\")\nSEND(\"0A 0A\")\n");
    engine.executeOnEvent(script::OnComEvent, bytes("01 01"));
    // The old script's walk ends, then the new script is read and its load event runs; the new script's message
    // event does not run on the frame that caused the load.
    EXPECT_EQ(sentHex(), (QStringList{"0A 0A", "0C 0C"}));
    EXPECT_EQ(engine.state().ScriptName, "other.qsc");
    EXPECT_TRUE(host.scripting);

    load("ONCOMEVENT(MSG=\"01 01\")\nUNLOAD\nSEND(\"FF FF\")\nONCOMEVENT(MSG=\"01 01\")\nSEND(\"0B 0B\")\n");
    host.frames.clear();
    engine.executeOnEvent(script::OnComEvent, bytes("01 01"));
    EXPECT_EQ(sentHex(), QStringList{"0B 0B"});
    EXPECT_EQ(engine.state().EventCount(), 0);
    EXPECT_FALSE(host.scripting);  // the menu does not show scripting on without a script
    EXPECT_FALSE(host.enableItemEnabled);
    engine.executeOnEvent(script::OnComEvent, bytes("01 01"));
    // The table is empty now, so the same frame finds nothing to run and the count stays at one.
    EXPECT_EQ(host.frames.size(), 1);
}

TEST_F(ScriptEngineTest, AScriptThatLoadsItselfStopsAfterSixteenLoads) {
    program.copyFixture("self_load.qsc");
    QString path = QStringLiteral("self_load.qsc");
    try {
        engine.loadScriptFile(path, true);
        ADD_FAILURE() << "no error";
    } catch (const QmError& e) {
        EXPECT_EQ(e.number(), err::OutOfStackSpace);
        EXPECT_TRUE(e.description().contains("self_load.qsc")) << e.description();
    }
    // The load started here plus the sixteen that the script may add.
    EXPECT_EQ(linesStartingWith("! Script: Loaded file: self_load.qsc").size(), 17);
    EXPECT_EQ(engine.state().EventCount(), 0);
    EXPECT_FALSE(host.scripting);
}

TEST_F(ScriptEngineTest, AFailedLoadLeavesNoHalfReadScript) {
    // The first two lines are valid and the error comes on the third, so an event with a command
    // is already in the table when reading fails.
    program.writeScript("broken.qsc", "ONLOADEVENT()\nSEND(\"0C 0C\")\nWAIT(0)\n");
    load("ONCOMEVENT(MSG=\"01 01\")\nLOAD(\"broken.qsc\")\n");
    try {
        engine.executeOnEvent(script::OnComEvent, bytes("01 01"));
        ADD_FAILURE() << "no error";
    } catch (const QmError& e) {
        EXPECT_EQ(e.number(), err::errScriptWaitRange);
        // Each level puts its own name in front as the error passes through, so the source reads
        // from the outermost call inwards.
        EXPECT_TRUE(e.source().startsWith("executeOnEvent.loadNewScriptFile.readScriptFile.")) << e.source();
    }
    EXPECT_EQ(engine.state().EventCount(), 0);
    EXPECT_FALSE(host.scripting);
}

TEST_F(ScriptEngineTest, EmptyingTheTableCancelsEveryPendingWait) {
    // Event 0 of the old script waits; event 0 of the next script must not be continued by that wait.
    load("ONCOMEVENT(MSG=\"01 01\")\nWAIT(30)\nSEND(\"0A 0A\")\n");
    engine.executeOnEvent(script::OnComEvent, bytes("01 01"));
    load("ONCOMEVENT(MSG=\"02 02\")\nSEND(\"0B 0B\")\n", "next.qsc");
    // Sleeping runs no events, so a wait of 30 ms that was still pending would be overdue and fire
    // in the very next call.
    QThread::msleep(60);
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.frames.isEmpty());
    // Switching scripting off cancels a wait as well.
    load("ONCOMEVENT(MSG=\"01 01\")\nWAIT(30)\nSEND(\"0A 0A\")\n");
    engine.executeOnEvent(script::OnComEvent, bytes("01 01"));
    engine.setScriptingState(false);
    QThread::msleep(60);
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.frames.isEmpty());
}

TEST_F(ScriptEngineTest, AFullSendQueueDropsTheFrameWithAWarning) {
    load("ONCOMEVENT(MSG=\"01 01\")\nSEND(\"0A 0A\")\n");
    // Leaves a single free place in the queue: the first frame takes it and the second is dropped
    // without an error.
    host.extraQueued = ScriptEngine::MaxQueuedFrames - 1;
    engine.executeOnEvent(script::OnComEvent, bytes("01 01"));
    engine.executeOnEvent(script::OnComEvent, bytes("01 01"));
    EXPECT_EQ(host.frames.size(), 1);
    EXPECT_TRUE(log.lines.contains("! WARNING: script queue full, frame dropped: [0A 0A]")) << log.lines.join('\n').toStdString();
}

TEST_F(ScriptEngineTest, ATimerTickDoesNotRunIntoItsOwnOpenBox) {
    load("ONTMREVENT(1)\nPOPUP(\"Hello\",0)\n");
    int nested = 0;
    // The hook runs inside the shell call, while the box counts as open. It ticks the timer only
    // on the first call, so the later tick does not nest again.
    shell.onCall = [&](const QString&) {
        if (++nested == 1) engine.OnTmrEvent_Timer(1);  // the next tick comes while the box is open
    };
    engine.OnTmrEvent_Timer(1);
    EXPECT_EQ(shell.calls.size(), 1);
    engine.OnTmrEvent_Timer(1);  // the box closed: the next tick runs
    EXPECT_EQ(shell.calls.size(), 2);
}

TEST_F(ScriptEngineTest, ShellCommandsGetTheirStoredArguments) {
    load("ONCOMEVENT(MSG=\"01 01\")\nAPPACTIVATE(\"quillmar%\")\nAPPACTIVATE(\"Editor\")\nSENDKEYS(\"%{F4}\")\n"
         "POPUP(Unquoted text)\nPOPUP(\"Five\",5)\n");
    engine.executeOnEvent(script::OnComEvent, bytes("01 01"));
    // "quillmar%" finds the program's caption in spite of the small q, while "Editor" is passed on
    // as it is. A POPUP without seconds gets 0.
    EXPECT_EQ(shell.calls, (QStringList{"activate Quillmar - COM1", "activate Editor", "keys %{F4}",
                                        "popup Unquoted text|0|Quillmar Script Host|64",
                                        "popup Five|5|Quillmar Script Host|64"}));
    // The program's own title with "%" is replaced for good by the caption.
    EXPECT_EQ(engine.state().Events.at(0).Commands.at(0).Arg, "Quillmar - COM1");
}

TEST_F(ScriptEngineTest, AnErrorEndsTheRunAndTheWalk) {
    // RUN does not check at load that its program exists, so the error comes only when the command
    // runs.
    load("ONCOMEVENT(MSG=\"01 01\")\nRUN(\"missing-program\")\nSEND(\"0A 0A\")\nONCOMEVENT(MSG=\"01 01\")\nSEND(\"0B 0B\")\n"
         "ONTMREVENT(4)\nRUN(\"missing-program\")\n");
    shell.onCall = [](const QString&) { raiseError(err::FileNotFound, QStringLiteral("cannot start"), QStringLiteral("Run")); };
    try {
        engine.executeOnEvent(script::OnComEvent, bytes("01 01"));
        ADD_FAILURE() << "no error";
    } catch (const QmError& e) {
        EXPECT_EQ(e.source(), "executeOnEvent.executeScriptCommands.Run");
    }
    // Neither the SEND after the failed command nor the second event on the same frame was
    // reached.
    EXPECT_TRUE(host.frames.isEmpty());
    // A timer tick's error ends in the error box.
    engine.OnTmrEvent_Timer(4);
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_TRUE(dialogs.messages.at(0).text.contains("cannot start")) << dialogs.messages.at(0).text;
}

TEST_F(ScriptEngineTest, PopupIsATimedInformationBox) {
    QtShellHost qt;
    qt.popup(QStringLiteral("Hello"), 5, QStringLiteral("Quillmar Script Host"), 64);
    qt.popup(QStringLiteral("Stays"), 0, QStringLiteral("Quillmar Script Host"), 64);
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages.at(0).timed);
    EXPECT_EQ(dialogs.messages.at(0).seconds, 5);
    EXPECT_EQ(dialogs.messages.at(0).style, box::Information);
    EXPECT_EQ(dialogs.messages.at(0).title, "Quillmar Script Host");
    EXPECT_EQ(dialogs.messages.at(1).seconds, 0);
}

TEST_F(ScriptEngineTest, RunStartsTheProgramWithoutAShell) {
    // Shell syntax in the command line stays literal text: the file made has exactly that name.
    const QString name = program.path() + QStringLiteral("/$(echo x);y");
    // Even inside double quotes a shell would replace $(echo x), and the file would be called
    // "x;y".
    QtShellHost().run(QStringLiteral("touch \"") + name + QLatin1Char('"'));
    EXPECT_TRUE(qmtest::waitUntil([&] { return QFileInfo::exists(name); }, 5000));
    try {
        // A program that cannot be started is reported by run itself, with its path in the text.
        QtShellHost().run(QStringLiteral("/nonexistent/program --flag"));
        ADD_FAILURE() << "no error";
    } catch (const QmError& e) {
        EXPECT_TRUE(e.description().contains("/nonexistent/program")) << e.description();
    }
}

TEST(ScriptShell, ActivationLooksAmongTheProgramsOwnWindowsFirst) {
    QWidget a, b, c;
    a.setWindowTitle(QStringLiteral("Message Editor"));
    b.setWindowTitle(QStringLiteral("Editor"));
    c.setWindowTitle(QStringLiteral("Quillmar - Scan"));
    for (QWidget* w : {&a, &b, &c}) w->show();
    // "Message Editor" also ends with the word and was created first, but the exact title wins.
    // Case does not matter.
    EXPECT_EQ(findOwnWindow(QStringLiteral("editor")), &b);  // exact before ends-with
    EXPECT_EQ(findOwnWindow(QStringLiteral("Quillmar")), &c);
    EXPECT_EQ(findOwnWindow(QStringLiteral("Message")), &a);
    EXPECT_EQ(findOwnWindow(QStringLiteral("Scan")), &c);
    // The other searches match the beginning or the end of a title; without any match the result
    // is null.
    EXPECT_EQ(findOwnWindow(QStringLiteral("Nothing")), nullptr);
}

TEST(ScriptShell, TheTimedBoxClosesItself) {
    installQtDialogs();
    // Nobody answers the box, so the call returns only after its one second has run out, with a
    // result of its own for that.
    EXPECT_EQ(dialogs().timedMessage(nullptr, QStringLiteral("Hello"), box::Information,
                                     QStringLiteral("Quillmar Script Host"), 1),
              ResultTimedOut);
}

}  // namespace
