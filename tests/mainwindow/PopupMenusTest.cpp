/*
 * Drives the popup menus of the main window and the clearing of a grid's filter. The fixture loads
 * the form and replaces its popup opener with a recorder, so a test learns which menu would open
 * and where without a menu waiting for input. Choices are made by running the popup items'
 * commands by name, and the effects are read from the items, the toolbars, the saved settings and
 * the log. The right-click test moves the real pointer and skips itself where the platform does
 * not allow that.
 */
#include "MainFormFixture.h"

#include "frame/core/QmError.h"
#include "frame/widgets/Twips.h"
#include "support/RecordingLogSink.h"

#include <QApplication>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTableWidget>

namespace {

using qmtest::MainFormTest;

class PopupTest : public MainFormTest {
protected:
    PopupTest() {
        loadForm();
        form->popupOpener = [this](QMenu* m, int x, int y) {
            opened << QStringLiteral("%1 %2 %3").arg(m->objectName()).arg(x).arg(y);
        };
    }
    // One entry per opening: the menu's object name, x and y, parted by single spaces so that a
    // test can split them again.
    QStringList opened;
};

TEST_F(PopupTest, TheToolbarListShowsTheToolbarsCheckedByVisibilityAndAChoiceTogglesOne) {
    form->mnuVTToolbar_Click(1);  // buffer toolbar hidden
    form->showToolbarPopup(10, 20, true);
    EXPECT_TRUE(item(QStringLiteral("mnuTPopup(0)"))->isChecked());
    EXPECT_FALSE(item(QStringLiteral("mnuTPopup(1)"))->isChecked());
    // The entry is recognised by its data, not by its displayed text.
    EXPECT_EQ(item(QStringLiteral("mnuTPopup(3)"))->data().toString(), QStringLiteral("Customize"));

    // A choice in the popup must have the same three effects as the View menu's item: the toolbar,
    // that item's check mark and the saved setting.
    form->runCommand(QStringLiteral("mnuTPopup(1)"));
    EXPECT_TRUE(form->Toolbar1(1)->isVisible());
    EXPECT_TRUE(item(QStringLiteral("mnuVTToolbar(1)"))->isChecked());
    EXPECT_EQ(qm::GetSetting(QStringLiteral("AppViewToolbarBuffer"), {}), QStringLiteral("1"));
    form->runCommand(QStringLiteral("mnuTPopup(0)"));
    EXPECT_FALSE(form->Toolbar1(0)->isVisible());
    EXPECT_EQ(qm::GetSetting(QStringLiteral("AppViewToolbarStandard"), {}), QStringLiteral("0"));

    // Without Customize the separator and Customize are hidden again.
    form->showToolbarPopup(10, 20, false);
    EXPECT_FALSE(item(QStringLiteral("mnuTPopup(2)"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("mnuTPopup(3)"))->isVisible());

    // Makes sure the dialog does not exist yet, so that finding it below is the work of the
    // command.
    ASSERT_FALSE(form->customizeDialog());
    // The call before hid entry 3, so the list is shown with Customize again before that entry is
    // chosen.
    form->showToolbarPopup(10, 20, true);
    form->runCommand(QStringLiteral("mnuTPopup(3)"));
    ASSERT_TRUE(form->customizeDialog());
    EXPECT_TRUE(form->customizeDialog()->isVisible());
}

TEST_F(PopupTest, TheMdiPopupRunsItsCommandsAndReportsTheirErrorsWithItsEntry) {
    form->runCommand(QStringLiteral("mnuMpopup(0)"));
    EXPECT_EQ(calls.count(QStringLiteral("newLiveDataSession")), 2);  // the load's, then this one

    form->runCommand(QStringLiteral("mnuMPToolbars(1)"));
    EXPECT_FALSE(form->Toolbar1(1)->isVisible());

    // mnuMpopup(1) leads to the Open command, so a failing Open shows how the popup passes an
    // error on.
    form->setCommand(QStringLiteral("mnuFOpen"), [] { qm::raiseError(qm::err::InvalidCall); });
    qmtest::RecordingLogSink log;
    // Drops the load's own boxes; the count of one below then means the error box alone.
    dialogs.messages.clear();
    dialogs.answers.enqueue(qm::ResultNo);  // no error report
    form->runCommand(QStringLiteral("mnuMpopup(1)"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_FALSE(log.lines.isEmpty());
    // The index in brackets tells which entry failed, as the entries share one handler.
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("mnuMpopup_Click(1)"))) << log.lines[0].toStdString();
}

TEST_F(PopupTest, TheEditPopupTakesTheEditMenusStateOnlyWithAnActiveChild) {
    const char* pairs[][2] = {{"mnuPCut", "mnuECut"}, {"mnuPCopy", "mnuECopy"}, {"mnuPPaste", "mnuEPaste"},
                              {"mnuPSelectAll", "mnuESelectAll"}};
    for (const auto& p : pairs) giveStandInCommands({QString::fromLatin1(p[0]), QString::fromLatin1(p[1])});
    // Cut and Paste off, Copy and Select All on: with mixed states, neither switching everything
    // on nor switching everything off could pass for copying.
    item(QStringLiteral("mnuECut"))->setEnabled(false);
    item(QStringLiteral("mnuECopy"))->setEnabled(true);
    item(QStringLiteral("mnuEPaste"))->setEnabled(false);
    item(QStringLiteral("mnuESelectAll"))->setEnabled(true);
    item(QStringLiteral("mnuPDetails"))->setEnabled(false);
    // Without an active child the popup items stay enabled, even Cut and Paste, whose Edit items
    // are off.
    form->mnuPopup_Click();
    for (const auto& p : pairs) EXPECT_TRUE(item(QString::fromLatin1(p[0]))->isEnabled()) << p[0];

    QMdiSubWindow* child = form->mdiArea()->addSubWindow(new QWidget);
    child->show();
    form->mdiArea()->setActiveSubWindow(child);
    form->mnuPopup_Click();
    for (const auto& p : pairs)
        EXPECT_EQ(item(QString::fromLatin1(p[0]))->isEnabled(), item(QString::fromLatin1(p[1]))->isEnabled()) << p[0];
    EXPECT_FALSE(item(QStringLiteral("mnuPDetails"))->isEnabled());  // Details keeps its state
}

TEST_F(PopupTest, ARightClickOnTheMenuBarOpensTheToolbarListOnlyWithoutAnActiveChild) {
    QApplication::setActiveWindow(form.get());
    const QMenuBar* bar = form->menuBar();
    const QPoint onBar = bar->mapToGlobal(QPoint(30, bar->height() / 2));
    QCursor::setPos(onBar);
    // Reads the position back, since some platforms ignore setPos; without the pointer on the bar
    // the checks would say nothing.
    if (QCursor::pos() != onBar || !form->isActiveWindow()) GTEST_SKIP() << "the platform cannot place the pointer";

    // With false nothing may open, so the opening belongs to the call with true.
    form->MDIForm_MouseRightButtonState(false);
    EXPECT_TRUE(opened.isEmpty());
    form->MDIForm_MouseRightButtonState(true);
    ASSERT_EQ(opened.size(), 1);
    const QStringList parts = opened[0].split(' ');
    EXPECT_EQ(parts[0], QStringLiteral("mnuToolbarPopup"));
    EXPECT_EQ(parts[1].toInt(), qm::pixelsToTwipsX(30));
    // The pointer is half the bar's height below the bar's top, yet y is not positive, so y is
    // measured from a point at or below the pointer.
    EXPECT_LE(parts[2].toInt(), 0);
    const QAction* customize = item(QStringLiteral("mnuTPopup(3)"));
    EXPECT_TRUE(!customize || !customize->isVisible());  // no Customize

    // Five pixels above the lower edge is far from the menu bar; the count stays at the one
    // opening from before.
    QCursor::setPos(form->mapToGlobal(QPoint(30, form->height() - 5)));
    form->MDIForm_MouseRightButtonState(true);
    EXPECT_EQ(opened.size(), 1);

    // Back on the bar, where the list opened before, so the active child is the one thing that
    // differs.
    QCursor::setPos(onBar);
    QMdiSubWindow* child = form->mdiArea()->addSubWindow(new QWidget);
    child->show();
    form->mdiArea()->setActiveSubWindow(child);
    form->MDIForm_MouseRightButtonState(true);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(PopupTest, ClearingTheFilterShowsEveryRowAtTheHeadingRowsHeight) {
    // Row 0 is the heading. The rows below start out in different ways: 1 untouched, 2 hidden, 3
    // with no height and 4 taller than the heading. All must end up shown at 21.
    QTableWidget grid(5, 3);
    grid.setRowHeight(0, 21);
    grid.setRowHidden(2, true);
    grid.setRowHeight(3, 0);
    grid.setRowHeight(4, 40);
    form->MSFlexGridFilterAllClear(&grid);
    for (int r = 1; r < 5; ++r) {
        EXPECT_FALSE(grid.isRowHidden(r)) << r;
        EXPECT_EQ(grid.rowHeight(r), 21) << r;
    }
    // With no data rows there is nothing to restore, and the heading keeps its 33.
    QTableWidget headingOnly(1, 3);
    headingOnly.setRowHeight(0, 33);
    form->MSFlexGridFilterAllClear(&headingOnly);
    EXPECT_EQ(headingOnly.rowHeight(0), 33);
}

}  // namespace
