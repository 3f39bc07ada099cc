// The File, Edit, View and Window items and the standard toolbar's buttons follow the viewer that was activated,
// minimised or is closing.
#include "MainFormFixture.h"

#include "frame/core/QmError.h"
#include "mainwindow/ViewerBridge.h"
#include "viewer/FileViewer.h"
#include "support/ErrorMatchers.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

using qmtest::MainFormTest;

const QStringList kAlwaysOn = {"mnuFNew", "mnuFOpen"};
// Arrange Icons is hidden, and a hidden action reports itself disabled, so it is not listed.
const QStringList kChildItems = {"mnuFClose",     "mnuECut",     "mnuECopy",   "mnuEPaste",       "mnuEDelete",
                                 "mnuEClear",     "mnuEFind(0)", "mnuEFind(1)", "mnuESelectAll", "mnuVLPause",
                                 "mnuVFAutoFilter", "mnuWTile(1)", "mnuWTile(2)", "mnuWCascade"};
// Toolbar key on the left, menu item that decides its state on the right. The pairing is not one
// to one: play, pause and record all follow mnuVLPause, so that item switches three buttons at
// once.
const QList<std::pair<QString, QString>> kButtons = {
    {"new", "mnuFNew"},   {"open", "mnuFOpen"},   {"save", "mnuFSave(0)"},       {"cut", "mnuECut"},
    {"copy", "mnuECopy"}, {"paste", "mnuEPaste"}, {"find", "mnuEFind(0)"},       {"filter", "mnuVFAutoFilter"},
    {"play", "mnuVLPause"}, {"pause", "mnuVLPause"}, {"record", "mnuVLPause"}, {"grid", "mnuVStyle(0)"},
    {"text", "mnuVStyle(1)"},
};

class NavigationState : public MainFormTest {
protected:
    // Uses makeForm and then calls MDIForm_Load itself instead of loadForm, so the commands from
    // giveStandInCommands are already in place while the load runs.
    NavigationState() {
        makeForm();
        giveStandInCommands(kChildItems + QStringList{"mnuVStyle(0)", "mnuVStyle(1)"});
        form->MDIForm_Load();
    }

    bool on(const QString& name) const { return item(name)->isEnabled(); }
    // Every item and button in the state opposite to what the call must leave, so each one is seen set.
    void setAll(bool enabled) {
        // mnuVStyle(0) and mnuVStyle(1) are left out here although the grid and text buttons
        // follow them. Those buttons are still set to both values in turn, so in one of the two
        // passes they start out of step with their item and must be brought back.
        for (const QString& name : kAlwaysOn + kChildItems + QStringList{"mnuFSave(0)", "mnuFSave(1)"})
            item(name)->setEnabled(enabled);
        for (const auto& [key, name] : kButtons) form->toolbarButton(0, key)->setEnabled(enabled);
    }
    // Compares button with item and not with an expected value, which lets it cover grid and text
    // too, whose items have no column in the case table.
    void expectButtonsFollowTheirItems() const {
        for (const auto& [key, name] : kButtons)
            EXPECT_EQ(form->toolbarButton(0, key)->isEnabled(), item(name)->isEnabled()) << key.toStdString();
    }
};

// Nine cases, each run from both starting states, make eighteen calls on one viewer. The kind and
// the closing flag are plain fields, so the viewer is neither shown nor rebuilt between them.
TEST_F(NavigationState, ItemsAndButtonsByTheViewersKindAndState) {
    struct Case {
        const char* name;
        int mode;  // -1: no viewer
        bool childIsActive;
        bool unloading;
        // Expected results: save is mnuFSave(0), saveAs is mnuFSave(1), and rest is the shared
        // state of everything in kChildItems.
        bool save, saveAs, rest;
    };
    // The last three rows reuse kinds that appear above with items on. A text editor gives save,
    // saveAs and rest when active, and loses all three once it is inactive or unloading, so those
    // two flags outrank the kind.
    const Case cases[] = {
        {"no viewer", -1, true, false, false, false, false},
        {"log viewer", qm::qmLogFile, true, false, false, true, true},
        {"text editor", qm::qmTextEditor, true, false, true, true, true},
        {"live data", qm::qmLiveData, true, false, false, false, true},
        {"loaded script", qm::qmLoadedScript, true, false, false, false, true},
        {"unknown kind", 7, true, false, false, false, true},
        {"minimised text editor", qm::qmTextEditor, false, false, false, false, false},
        {"closing text editor", qm::qmTextEditor, true, true, false, false, false},
        {"closing log viewer", qm::qmLogFile, true, true, false, false, false},
    };
    qm::FileViewer viewer(&form->viewerHost());
    for (const Case& c : cases) {
        // An item the call forgets to touch would pass from one starting state by luck; it cannot
        // pass from both.
        for (const bool before : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1, items before: %2").arg(QString::fromLatin1(c.name)).arg(before).toStdString());
            setAll(before);
            viewer.viewerMode = qint16(c.mode);
            viewer.IsUnloading = c.unloading;
            // For mode -1 the viewer object still exists and even holds -1 as its mode, but the
            // call gets a null pointer, which is what no viewer means here.
            form->EnableParentNavigationControls(c.childIsActive, c.mode < 0 ? nullptr : &viewer);
            EXPECT_EQ(on("mnuFSave(0)"), c.save);
            EXPECT_EQ(on("mnuFSave(1)"), c.saveAs);
            for (const QString& name : kAlwaysOn) EXPECT_TRUE(on(name)) << name.toStdString();
            for (const QString& name : kChildItems) EXPECT_EQ(on(name), c.rest) << name.toStdString();
            expectButtonsFollowTheirItems();
        }
    }
}

TEST_F(NavigationState, AfterTheLoadOnlyNewAndOpenAreUsable) {
    // The load ran with no viewer (the fixture opens none).
    for (const QString& name : kAlwaysOn) EXPECT_TRUE(on(name));
    // The same result as the table's first row, reached through the load and not by a direct call.
    for (const QString& name : kChildItems + QStringList{"mnuFSave(0)", "mnuFSave(1)"})
        EXPECT_FALSE(on(name)) << name.toStdString();
    expectButtonsFollowTheirItems();
    // The Tools menu's logging item is not the button's master.
    EXPECT_TRUE(on("menuToolsLog"));
}

// Removing mnuEGPos(3), the last of the four entries, makes the call fail part of the way through,
// in the step that deals with the focused control.
TEST_F(NavigationState, FailureCarriesTheStepUnderWay) {
    qm::FileViewer viewer(&form->viewerHost());
    viewer.show();
    viewer.Text1->show();
    viewer.Text1->setFocus();
    // Stops early if the focus did not arrive in Text1, because the failure below is expected from
    // the step for that control.
    ASSERT_EQ(viewer.focusWidget(), viewer.Text1);
    form->removeMenuArrayItem(QStringLiteral("mnuEGPos"), 3);
    const auto e = qmtest::raisedBy([&] { form->EnableParentNavigationControls(true, &viewer); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), qm::err::SubscriptOutOfRange);
    // The original description stays in front, and the step under way is added after a line break.
    EXPECT_EQ(e->description(),
              QStringLiteral("Subscript out of range\r\nstatus: calling EnableCtrlNavigationControls"));
    // The source reads from the outer routine to the inner one, with the program's name last.
    EXPECT_EQ(e->source(), QStringLiteral("EnableParentNavigationControls.EnableCtrlNavigationControls.Quillmar"));
}

TEST_F(NavigationState, TheViewerPassesItsFocusedControlAndClosingFlagOn) {
    qm::FileViewer viewer(&form->viewerHost());
    viewer.show();
    viewer.Text1->show();
    viewer.Text1->setPlainText(QStringLiteral("two\nlines"));
    viewer.Text1->setFocus();
    QTextCursor caret = viewer.Text1->textCursor();
    // In "two\nlines" the second line starts at position 4, so 5 is one character into it. The
    // caret then stands at neither end of the text nor of its line.
    caret.setPosition(5);
    viewer.Text1->setTextCursor(caret);
    for (const bool unloading : {false, true}) {
        SCOPED_TRACE(unloading);
        viewer.IsUnloading = unloading;
        // Goes through the viewer host, as opposed to the direct calls on the form above.
        form->viewerHost().EnableParentNavigationControls(true, &viewer);
        // The pass with unloading false turns the four items on, so the second pass has something
        // to turn off.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(on(QStringLiteral("mnuEGPos(%1)").arg(i)), !unloading) << i;
    }
}

// With the real viewers: the live-data viewer of New Live Data Session, minimised, leaves only New and Open.
class LiveSessionState : public MainFormTest {
protected:
    // Installs the viewer services before the load, so the load opens a real live-data viewer.
    LiveSessionState() { qm::installViewerServices(); }
};

TEST_F(LiveSessionState, NewLiveDataSessionReusesTheMinimisedLiveViewerWithOnlyNewAndOpenUsable) {
    loadForm();
    qm::FileViewer* live = qm::liveDataViewer();
    ASSERT_NE(live, nullptr);
    // Close on and Save As off is the live data row of the table. It shows the viewer counted as
    // active before it was minimised.
    EXPECT_TRUE(item(QStringLiteral("mnuFClose"))->isEnabled());
    EXPECT_FALSE(item(QStringLiteral("mnuFSave(1)"))->isEnabled());
    live->subWindow()->showMinimized();
    form->runCommand(QStringLiteral("mnuFNew"));
    EXPECT_EQ(form->mdiArea()->subWindowList().size(), 1);
    // The window count alone would also hold if the old viewer had been closed and a new one
    // opened; the same pointer rules that out.
    EXPECT_EQ(qm::liveDataViewer(), live);
    for (const QString& name : kAlwaysOn) EXPECT_TRUE(item(name)->isEnabled());
    for (const QString& name : kChildItems) EXPECT_FALSE(item(name)->isEnabled()) << name.toStdString();
}

}  // namespace
