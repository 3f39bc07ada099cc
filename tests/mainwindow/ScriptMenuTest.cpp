// Tools > Scripting in the main window: the start-up script, Load Script File with its box and load events,
// the scripting switch, the viewers of the loaded script, Edit Script File, and the clean-up after a failed read.
#include "MainFormFixture.h"

#include "mainwindow/FileFilters.h"
#include "scripting/ScriptEngine.h"
#include "support/FileBytes.h"
#include "support/RecordingLogSink.h"
#include "viewer/FileViewer.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

namespace {

using qmtest::MainFormTest;

// Entries are parted by exclamation marks, and a comma parts the name from the pattern. The script
// entry comes first, which is why the Load dialog is expected to start at filter index 0.
const QString kScriptFilters = QStringLiteral("Script files,qsc!Simulation files,sim!Text files,txt!All files,*");

class ScriptMenuTest : public MainFormTest {
protected:
    // The texts and the Scripting folder are made here because each test loads the window itself,
    // some of them after writing a start-up script. Questions are answered No, so an error's offer
    // to send a report does not hold a test up.
    ScriptMenuTest() {
        writeTexts(qmtest::mainWindowTexts() +
                   QStringList{"50;Error", "1102;Read Log File;" + kScriptFilters, "3080;Line",
                               "3081;script events were loaded.", "3082;Loaded Script", "3083;Script file",
                               "3084;Events", "3085;script event was loaded.", "9900;Send a report?",
                               "10016;WAIT out of range."});
        QDir(program_.path()).mkpath(QStringLiteral("Scripting"));
        dialogs.questionsAnswerNo = true;
    }

    // The file object is destroyed on return, which closes it and writes out its contents, so the
    // caller can have the script read at once. The path comes back in the form that the error
    // boxes are compared with.
    QString writeScript(const QString& name, const QByteArray& text) const {
        const QString path = program_.path() + QStringLiteral("/Scripting/") + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // Loads the window and forgets its own "no COM port" box.
    qm::QuillmarMainForm& load(const QString& commandLine = {}) {
        loadForm(commandLine);
        // Removes that one box and no others, since a box about a start-up script must still be
        // there for the tests to count.
        dialogs.messages.removeIf([](const auto& m) { return m.text.startsWith(QLatin1String("No COM port")); });
        return *form;
    }
    // Asks the form anew on each call, so it reads the engine of the window loaded last.
    const qm::ScriptState& table() { return form->scriptEngine().state(); }
    bool scriptingOn() const { return item(QStringLiteral("mnuTSEnableScript"))->isChecked(); }
    // Chooses `path` in the Open dialog of a Tools > Scripting item (2 load, 3 edit).
    void choose(int index, const QString& path) {
        // The answer has to be queued first, because the dialog asks for it while the command
        // runs.
        dialogs.openAnswers.enqueue(path);
        form->runCommand(QStringLiteral("mnuTSLoadScript(%1)").arg(index));
    }
    // Visible viewers of one kind. Subwindows that hold something else are passed over by the
    // cast, and one that is still listed but hidden does not count as open.
    QList<qm::FileViewer*> viewers(qint16 mode) const {
        QList<qm::FileViewer*> out;
        for (QMdiSubWindow* sub : form->mdiArea()->subWindowList())
            if (auto* v = qobject_cast<qm::FileViewer*>(sub->widget()); v && v->viewerMode == mode && !sub->isHidden())
                out << v;
        return out;
    }
    QStringList boxTexts() const {
        QStringList out;
        for (const auto& m : dialogs.messages) out << m.text;
        return out;
    }
};

TEST_F(ScriptMenuTest, TheStartupScriptComesFromTheCommandLineOrTheDefaultFile) {
    // The three files hold one, two and three events, so the event count alone tells which of them
    // was loaded.
    writeScript("My Script.qsc", "ONLOADEVENT()\nBEEP\n");
    writeScript("x.qsc", "ONLOADEVENT()\nBEEP\nONCOMEVENT(MSG=\"01 01\")\nBEEP\n");
    writeScript("_Default.qsc", "ONLOADEVENT()\nBEEP\nONLOADEVENT()\nBEEP\nONLOADEVENT()\nBEEP\n");
    // The name after the switch may be quoted, which a name with a space needs here, and the
    // switch works in small letters too. Without a name, or with blanks alone, the default file is
    // taken. In the last case the name becomes "x.qsc -sd"; no such file exists, and the default
    // file is not loaded in its place.
    const struct Case {
        const char* commandLine;
        const char* loaded;
        int events;
    } cases[] = {
        {R"(-SF "My Script.qsc")", "My Script.qsc", 1},
        {"-sf x.qsc", "x.qsc", 2},
        {"-SF", "_Default.qsc", 3},
        {"-SF   ", "_Default.qsc", 3},
        {"-SF x.qsc -sd", "", 0},  // the switches after an unquoted name belong to it: not found, no error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        // Every case loads the window again, so the log and the recorded calls of the case before
        // must go, or their lines would satisfy the checks below.
        QFile::remove(qm::dataPath(QStringLiteral("_StartupLog.log")));
        qm::app::StartupLogging = true;
        calls.clear();
        load(QString::fromUtf8(c.commandLine));
        qm::app::StartupLogging = false;
        // Whether a script was loaded decides everything that follows: check mark, enabled items,
        // panel text and the run of the load event.
        const bool has = c.events > 0;
        EXPECT_EQ(table().ScriptFileName(), c.loaded);
        EXPECT_EQ(table().EventCount(), c.events);
        EXPECT_EQ(scriptingOn(), has);
        EXPECT_EQ(item(QStringLiteral("mnuTSEnableScript"))->isEnabled(), has);
        EXPECT_EQ(item(QStringLiteral("mnuTSLoadScript(0)"))->isEnabled(), has);
        EXPECT_EQ(form->panelText(2), has ? "Scripting" : "");
        EXPECT_EQ(calls.contains(QStringLiteral("executeOnEvent 2")), has);
        EXPECT_EQ(startupLogLines().contains(QStringLiteral("Running script OnLoadEvent")), has);
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
}

TEST_F(ScriptMenuTest, ABrokenStartupScriptIsReportedWithItsFileAndLineAndTheStartGoesOn) {
    const QString broken = writeScript("_Default.qsc", "ONLOADEVENT()\nWAIT(0)\n");
    load();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const auto& box = dialogs.messages.first();
    EXPECT_EQ(box.owner, form.get());
    EXPECT_TRUE(box.title.startsWith("Quillmar")) << box.title.toStdString();
    EXPECT_TRUE(box.text.startsWith(broken + "\r\n\r\nLine 2:")) << box.text.toStdString();
    EXPECT_EQ(table().EventCount(), 0);
    EXPECT_FALSE(scriptingOn());
    EXPECT_FALSE(item(QStringLiteral("mnuTSEnableScript"))->isEnabled());
    EXPECT_TRUE(calls.contains(QStringLiteral("newLiveDataSession")));  // the load went on
    // A broken script must not end the program.
    EXPECT_EQ(programEnds, 0);
}

// Both dialogs start in the Scripting folder, wherever the last file was opened from.
TEST_F(ScriptMenuTest, LoadAndEditScriptFileStartInTheScriptingFolder) {
    load();
    const QString path = writeScript("hello.qsc", "ONLOADEVENT()\nBEEP\n");
    // Opens a file outside the Scripting folder first, so a dialog that merely went back to the
    // last folder used would be found out.
    dialogs.openAnswers.enqueue(qmtest::writeFileBytes(program_.path() + QStringLiteral("/elsewhere.log"), "x\r\n"));
    form->runCommand(QStringLiteral("mnuFOpen"));
    for (const int index : {2, 3}) {
        SCOPED_TRACE(index);
        // Forgets the request of File > Open, or of the round before, so that exactly one remains
        // to look at.
        dialogs.fileRequests.clear();
        choose(index, path);
        ASSERT_EQ(dialogs.fileRequests.size(), 1);
        // Compares folders and not strings, so a different spelling of the same path does not
        // matter.
        EXPECT_EQ(QDir(dialogs.fileRequests.first().folder), QDir(program_.path() + QStringLiteral("/Scripting")));
        // The name field starts empty and does not offer the file opened before.
        EXPECT_TRUE(dialogs.fileRequests.first().fileName.isEmpty());
    }
}

TEST_F(ScriptMenuTest, LoadScriptFileReadsTheChosenFileReportsItAndRunsItsLoadEventsAfterTheBox) {
    load();
    qmtest::RecordingLogSink log;
    // Two events, one of which is a load event. Its POPUP leaves a box, so the order of the boxes
    // shows when it ran; the ONCOMEVENT must not run from loading.
    const QString path = writeScript("hello.qsc", "ONLOADEVENT()\nPOPUP(\"Hello\",0)\nONCOMEVENT(MSG=\"01 01\")\nBEEP\n");

    // Cancel ends the command.
    form->runCommand(QStringLiteral("mnuTSLoadScript(2)"));
    // No answer was queued, which the dialog treats as Cancel: it was shown once and no report
    // followed.
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests.first().filters, qm::dialogFilters(qm::openDialogFilter(kScriptFilters)));
    EXPECT_EQ(dialogs.fileRequests.first().filterIndex, 0);  // the script entry
    EXPECT_TRUE(dialogs.messages.isEmpty());

    choose(2, path);
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages.at(0).text, "2 script events were loaded.");
    EXPECT_EQ(dialogs.messages.at(0).style, 64);
    EXPECT_EQ(dialogs.messages.at(0).title, "Quillmar");
    EXPECT_EQ(dialogs.messages.at(1).text, "Hello");  // the load event, once the box was closed
    EXPECT_TRUE(log.lines.contains("! Script: Loaded file: hello.qsc"));
    // The file has four lines of text but counts as two, as an event and its action make one line
    // of the script.
    EXPECT_TRUE(log.lines.contains("! Script: Lines loaded: 2"));
    EXPECT_TRUE(scriptingOn());
    EXPECT_EQ(form->panelText(2), "Scripting");

    // A file without events: the box says 0 and scripting stays off.
    dialogs.messages.clear();
    // The file loads without an error yet still replaces the script before it. Scripting, on until
    // now, goes off, and the items that need a script are disabled.
    choose(2, writeScript("empty.qsc", "! nothing here\n"));
    EXPECT_EQ(boxTexts(), QStringList{"0 script events were loaded."});
    EXPECT_FALSE(scriptingOn());
    EXPECT_FALSE(item(QStringLiteral("mnuTSEnableScript"))->isEnabled());
    EXPECT_FALSE(item(QStringLiteral("mnuTSLoadScript(0)"))->isEnabled());
    EXPECT_EQ(form->panelText(2), "");
}

TEST_F(ScriptMenuTest, EnableScriptingSwitchesSavesAndNeverRerunsTheLoadEvents) {
    load();
    qm::app::DebugMode = true;
    qmtest::RecordingLogSink log;
    const QString path = writeScript("hello.qsc", "ONLOADEVENT()\nPOPUP(\"Hello\",0)\n");
    // Loading switches scripting on, which is why the steps below begin with off.
    choose(2, path);
    // Drops the report and the first "Hello", so that a box found after the two steps could only
    // come from switching.
    dialogs.messages.clear();

    const QAction* enable = item(QStringLiteral("mnuTSEnableScript"));
    const struct Step {
        bool on;
        const char* saved;
        const char* panel;
        const char* line;
    } steps[] = {{false, "0", "", "! Script: Setting Scripting state to Off"},
                 {true, "1", "Scripting", "! Script: Setting Scripting state to On"}};
    for (const Step& s : steps) {
        log.lines.clear();
        // Triggers the action itself, as a click does, so the check mark changes along with the
        // command.
        form->menuItem(QStringLiteral("mnuTSEnableScript"))->trigger();
        EXPECT_EQ(enable->isChecked(), s.on);
        // The default "?" matches neither "0" nor "1", so a setting that was never saved fails the
        // check.
        EXPECT_EQ(qm::GetSetting(QStringLiteral("AppScriptingEnabled"), QStringLiteral("?")), s.saved);
        EXPECT_EQ(form->panelText(2), s.panel);
        EXPECT_TRUE(log.lines.contains(s.line)) << log.lines.join('\n').toStdString();
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());  // switching on ran no load event
    // The counterpart: loading the same file again does run its load event. With one event the box
    // uses the singular text.
    choose(2, path);
    EXPECT_EQ(boxTexts(), (QStringList{"1 script event was loaded.", "Hello"}));
}

TEST_F(ScriptMenuTest, TheLoadedScriptViewerIsFocusedWhenOpenAndFollowsTheNextLoad) {
    load();
    // One event with one action, so the viewer has a single numbered line to show.
    choose(2, writeScript("one.qsc", "ONCOMEVENT(MSG=\"01 01\")\nSEND(\"68 03 3F A0 F4\")\n"));
    form->runCommand(QStringLiteral("mnuTSLoadScript(0)"));
    ASSERT_EQ(viewers(qm::qmLoadedScript).size(), 1);
    qm::FileViewer* viewer = viewers(qm::qmLoadedScript).first();
    EXPECT_EQ(viewer->windowTitle(), "Loaded Script - one.qsc");
    EXPECT_TRUE(viewer->RichTextBox1->isReadOnly());
    // The viewer shows the script as it was understood, not the file's text: the event and its
    // action stand on one line, in the engine's own spelling.
    EXPECT_TRUE(viewer->RichTextBox1->toPlainText().contains("1:\tOnComEvent(\"01 01\")  Send(68 03 3F A0 F4)"))
        << viewer->RichTextBox1->toPlainText().toStdString();

    // A second choice focuses the open viewer.
    form->mdiArea()->setActiveSubWindow(nullptr);
    // No subwindow is active at this point, so the check below shows that the command brought the
    // viewer forward and did not find it there.
    form->runCommand(QStringLiteral("mnuTSLoadScript(0)"));
    EXPECT_EQ(viewers(qm::qmLoadedScript).size(), 1);
    EXPECT_EQ(form->mdiArea()->activeSubWindow(), viewer->subWindow());

    // The viewer item is not chosen again after this load. The same viewer object must take the
    // new title and contents by itself.
    choose(2, writeScript("two.qsc", "ONLOADEVENT()\nBEEP\n"));
    EXPECT_EQ(viewer->windowTitle(), "Loaded Script - two.qsc");
    EXPECT_TRUE(viewer->RichTextBox1->toPlainText().contains("1:\tOnLoadEvent()  Beep"));
}

TEST_F(ScriptMenuTest, AReadingErrorFromTheMenuNamesTheChosenFileAndDropsTheScript) {
    load();
    // A good script and its open viewer come first, so that there is something for the failed load
    // to drop.
    choose(2, writeScript("good.qsc", "ONCOMEVENT(MSG=\"01 01\")\nBEEP\n"));
    form->runCommand(QStringLiteral("mnuTSLoadScript(0)"));
    ASSERT_EQ(viewers(qm::qmLoadedScript).size(), 1);
    qmtest::RecordingLogSink log;
    dialogs.messages.clear();

    const QString broken = writeScript("broken.qsc", "ONLOADEVENT()\nBEEP\nWAIT(0)\n");
    choose(2, broken);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().text.startsWith(broken + "\r\n\r\nLine 3:"))
        << dialogs.messages.first().text.toStdString();
    // The log names the chain of routines from the menu handler inwards to the reader, which tells
    // this failure from one at start-up.
    EXPECT_TRUE(std::any_of(log.lines.cbegin(), log.lines.cend(), [](const QString& l) {
        return l.startsWith("! ERROR: ") && l.contains("mnuTSLoadScript_Click.loadNewScriptFile.readScriptFile");
    })) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(viewers(qm::qmLoadedScript).isEmpty());
    // Neither the event of the good script nor the one read from the broken file before its error
    // is left.
    EXPECT_EQ(table().EventCount(), 0);
    EXPECT_FALSE(scriptingOn());
    EXPECT_EQ(form->panelText(2), "");
}

TEST_F(ScriptMenuTest, EditScriptFileOpensAnEditableEditorAndLoadsNothing) {
    load();
    const QString path = writeScript("edit.qsc", "ONLOADEVENT()\nBEEP\n");
    // Item 3 uses the same kind of dialog as item 2 but opens the file as text.
    choose(3, path);
    ASSERT_EQ(viewers(qm::qmTextEditor).size(), 1);
    const qm::FileViewer* editor = viewers(qm::qmTextEditor).first();
    EXPECT_EQ(editor->CurrentFileName, path);
    // The editor works in Text1, which can be changed, while a loaded script is shown in the
    // read-only RichTextBox1.
    EXPECT_FALSE(editor->Text1->isReadOnly());
    EXPECT_TRUE(editor->Text1->toPlainText().contains("BEEP"));
    // The file holds one event, so a load by mistake would give a count of 1, and its report would
    // leave a box.
    EXPECT_EQ(table().EventCount(), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

}  // namespace
