// View > Filter: AutoFilter (and the toolbar's "filter" button) and Show All act on the active viewer, and the menu
// and toolbar show its state.
#include "MainFormFixture.h"

#include "mainwindow/ViewerBridge.h"
#include "viewer/FileViewer.h"
#include "viewer/FlexGrid.h"
#include "viewer/FontString.h"

#include <QApplication>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

namespace {

using qmtest::MainFormTest;

// Shared ground for the View and Window command tests. A test loads the form, often through
// liveViewerWith(), runs commands by their menu name or toolbar button, and then compares three
// places that must agree: the viewer, the menu item and the button. Filtering shows in the grid as
// rows of height 0, which hiddenRows() counts. Font dialogs take their answers from the queue in
// dialogs, and messages collect there too, so a test that expects silence clears the load's
// warning first.
class ViewCommandsTest : public MainFormTest {
protected:
    // GoogleTest builds a new fixture object for each test, so the services are installed before
    // any test body loads the form or opens a viewer.
    ViewCommandsTest() { qm::installViewerServices(); }

    // The loaded window with the live viewer active, its grid holding rows whose "From" cells are these.
    qm::FileViewer* liveViewerWith(const QStringList& from) {
        // Written before the load so that the column heading "From" is among the texts the window
        // starts with; the filter button's tool-tip is later expected to contain it.
        writeTexts(qmtest::mainWindowTexts() << QStringLiteral("1029;From"));
        loadForm();
        dialogs.messages.clear();  // the load's warning about the missing COM port
        qm::FileViewer* live = qm::liveDataViewer();
        EXPECT_NE(live, nullptr);
        form->mdiArea()->setActiveSubWindow(live->subWindow());
        qm::FlexGrid* g = live->MSFlexGrid1;
        // Keeps only the heading row, so from[i] lands in row i + 1, column 3. With {"GT", "IKE"},
        // row 1 holds GT and row 2 holds IKE, whatever the grid held before.
        g->setRows(1);
        for (int i = 0; i < from.size(); ++i)
            g->AddItem(QStringList{QString::number(i + 1), QString(), QString(), from[i]});
        return live;
    }

    QAction* filterButton() const { return form->toolbarButton(0, QStringLiteral("filter")); }

    // A filtered row stays in the grid with height 0, so the row count alone tells nothing.
    // Counting starts at 1 because row 0 is the heading.
    static int hiddenRows(const qm::FileViewer* v) {
        int hidden = 0;
        for (int r = 1; r < v->MSFlexGrid1->Rows(); ++r) hidden += v->MSFlexGrid1->RowHeight(r) == 0 ? 1 : 0;
        return hidden;
    }
};

TEST_F(ViewCommandsTest, AutoFilterSwitchesTheActiveViewerAndShowsItsState) {
    qm::FileViewer* live = liveViewerWith({"GT", "IKE"});
    const struct {
        const char* way;
        std::function<void()> click;
    } ways[] = {
        {"menu", [&] { form->runCommand(QStringLiteral("mnuVFAutoFilter")); }},
        {"toolbar", [&] { filterButton()->trigger(); }},
    };
    // Each way switches on and then off again, so the second way starts from the same state as the
    // first.
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        for (const bool on : {true, false}) {
            w.click();
            EXPECT_EQ(live->AutoFilterOn, on);
            EXPECT_EQ(item(QStringLiteral("mnuVFAutoFilter"))->isChecked(), on);
            EXPECT_EQ(filterButton()->isChecked(), on);
            EXPECT_TRUE(filterButton()->isEnabled());
            // Stays disabled even while AutoFilter is on, because no column has been filtered yet.
            EXPECT_FALSE(item(QStringLiteral("mnuVFShowAll"))->isEnabled());
            // Index 3 is the button over the "From" column. isVisibleTo() asks whether it would
            // show along with the viewer, which does not depend on the main window being on
            // screen.
            EXPECT_EQ(live->cmd_AutoFilter[3]->isVisibleTo(live), on);
        }
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // The buttons carry the main window's picture and the menu item's caption.
    EXPECT_FALSE(live->cmd_AutoFilter[3]->icon().isNull());
    // The tip joins the menu caption and the column's heading, with a space at both ends.
    EXPECT_EQ(live->cmd_AutoFilter[3]->toolTip(), QStringLiteral(" AutoFilter - From "));
}

TEST_F(ViewCommandsTest, ShowAllIsUsableWhileAColumnIsFilteredAndShowsEveryRow) {
    qm::FileViewer* live = liveViewerWith({"GT", "IKE", "GT", "RAD"});
    form->runCommand(QStringLiteral("mnuVFAutoFilter"));
    live->MSFlexGridFilter(3, QStringLiteral("GT"));
    // The filter was set directly on the viewer, so the test itself asks the form to refresh the
    // menu state before looking at Show All.
    form->showAutoFilterState(true);
    EXPECT_TRUE(item(QStringLiteral("mnuVFShowAll"))->isEnabled());
    // Of GT, IKE, GT, RAD the filter on GT hides rows 2 and 4.
    EXPECT_EQ(hiddenRows(live), 2);

    form->runCommand(QStringLiteral("mnuVFShowAll"));
    EXPECT_EQ(hiddenRows(live), 0);
    EXPECT_EQ(live->HiddenRowCount, 0);
    EXPECT_FALSE(item(QStringLiteral("mnuVFShowAll"))->isEnabled());
    // Show All removes the filters but leaves AutoFilter switched on, so the user can filter again
    // at once.
    EXPECT_TRUE(item(QStringLiteral("mnuVFAutoFilter"))->isChecked());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ViewCommandsTest, SwitchingOffThroughTheMenuShowsEveryRowOfTheGrid) {
    qm::FileViewer* live = liveViewerWith({"GT", "IKE", "GT"});
    form->runCommand(QStringLiteral("mnuVFAutoFilter"));
    live->MSFlexGridFilter(3, QStringLiteral("IKE"));
    // Filtering on IKE hides rows 1 and 3. This makes sure there is something to restore before
    // AutoFilter is switched off.
    ASSERT_EQ(hiddenRows(live), 2);
    form->runCommand(QStringLiteral("mnuVFAutoFilter"));
    EXPECT_EQ(hiddenRows(live), 0);
    // Compares with the heading's height, since a row brought back at some other height would
    // still count as not hidden.
    for (int r = 1; r < live->MSFlexGrid1->Rows(); ++r)
        EXPECT_EQ(live->MSFlexGrid1->RowHeight(r), live->MSFlexGrid1->RowHeight(0)) << r;
}

TEST_F(ViewCommandsTest, ClearingAViewersGridKeepsWhetherItIsShown) {
    // A grid of its own, belonging to no viewer, with rows 1 and 3 collapsed. Clearing must
    // restore their heights without showing a grid that was hidden beforehand.
    qm::FlexGrid grid;
    grid.setRows(4);
    grid.setCols(3);
    grid.setRowHeight(1, 0);
    grid.setRowHeight(3, 0);
    grid.hide();
    loadForm();
    form->MSFlexGridFilterAllClear(&grid);
    for (int r = 1; r < 4; ++r) EXPECT_EQ(grid.RowHeight(r), grid.RowHeight(0)) << r;
    EXPECT_TRUE(grid.isHidden());
}

TEST_F(ViewCommandsTest, WithoutAnActiveViewerTheViewerCommandsDoNothing) {
    loadForm();
    dialogs.messages.clear();
    // subWindowList() returns a copy, so closing windows does not disturb the loop.
    for (QMdiSubWindow* sub : form->mdiArea()->subWindowList()) sub->close();
    ASSERT_EQ(form->activeViewer(), nullptr);
    for (const char* command : {"mnuVFAutoFilter", "mnuVFShowAll", "mnuVFont"}) {
        SCOPED_TRACE(command);
        form->runCommand(QString::fromLatin1(command));
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // An empty list shows that the Font command did not even ask for a font.
    EXPECT_TRUE(dialogs.fontTitles.isEmpty());
    // The item must not end up checked just because its command ran, as no viewer has AutoFilter
    // on.
    EXPECT_FALSE(item(QStringLiteral("mnuVFAutoFilter"))->isChecked());
    // And they cannot be chosen.
    form->EnableParentNavigationControls(false, nullptr);
    for (const char* name : {"mnuVFAutoFilter", "mnuVFShowAll", "mnuVFont"})
        EXPECT_FALSE(item(QString::fromLatin1(name))->isEnabled()) << name;
}

TEST_F(ViewCommandsTest, ShowAllClearsTheFilterOfEveryColumn) {
    qm::FileViewer* live = liveViewerWith({"GT", "IKE", "GT", "GT"});
    qm::FlexGrid* g = live->MSFlexGrid1;
    // Column 1 becomes a, a, a, b while column 3 is GT, IKE, GT, GT, so each of the two filters
    // hides a different row.
    for (int r = 1; r < g->Rows(); ++r) g->setTextMatrix(r, 1, r == 4 ? QStringLiteral("b") : QStringLiteral("a"));
    form->runCommand(QStringLiteral("mnuVFAutoFilter"));
    live->MSFlexGridFilter(1, QStringLiteral("a"));
    live->MSFlexGridFilter(3, QStringLiteral("GT"));
    form->showAutoFilterState(true);
    // The filter on "a" hides row 4 and the one on GT hides row 2. If the second filter replaced
    // the first, only one row would be hidden.
    ASSERT_EQ(hiddenRows(live), 2);
    // The button's tag holds its column's filter and is empty when there is none. Show All has to
    // empty the tags as well as restore the rows, or the column would still count as filtered.
    ASSERT_FALSE(qm::controlTag(live->cmd_AutoFilter[3]).isEmpty());

    form->runCommand(QStringLiteral("mnuVFShowAll"));
    EXPECT_EQ(hiddenRows(live), 0);
    for (const int column : {1, 3}) EXPECT_TRUE(qm::controlTag(live->cmd_AutoFilter[column]).isEmpty()) << column;
    EXPECT_FALSE(item(QStringLiteral("mnuVFShowAll"))->isEnabled());
}

TEST_F(ViewCommandsTest, FontGoesToTheFocusedControlAndItsKey) {
    writeTexts(qmtest::mainWindowTexts() << QStringLiteral("1029;From") << QStringLiteral("132;&Font"));
    loadForm();
    qm::FileViewer* live = qm::liveDataViewer();
    ASSERT_NE(live, nullptr);
    form->mdiArea()->setActiveSubWindow(live->subWindow());
    // German writes 10.5 as "10,5". The saved font string separates its fields with commas, so the
    // size must be written with a point whatever the locale.
    QLocale::setDefault(QLocale(QLocale::German));
    // A scope guard, because a failing ASSERT leaves the test early and the default locale is
    // shared by the whole process.
    const auto restoreLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    form->runCommand(QStringLiteral("mnuVFAutoFilter"));  // filter buttons to focus

    QFont answer(QStringLiteral("DejaVu Sans"));
    answer.setPointSizeF(10.5);
    answer.setBold(true);
    // The style makes the control's view the current one: 0 for the grid, 1 for the text. In the
    // saved string the third field is bold, taken from the answer, and the last is underline, kept
    // from the font set beforehand. The filter button stands for a focused control that has no
    // font setting.
    const struct {
        const char* name;
        int style;
        std::function<QWidget*()> control;
        const char* key;  // empty: nothing saved
        const char* saved;
    } cases[] = {
        {"grid", 0, [&]() -> QWidget* { return live->MSFlexGrid1; }, "AppFontLiveDataGrid",
         "DejaVu Sans,10.5,1,0,0,1"},
        {"text box", 1, [&]() -> QWidget* { return live->Text1; }, "AppFontLiveDataTextBox",
         "DejaVu Sans,10.5,1,0,0,1"},
        {"filter button", 0, [&]() -> QWidget* { return live->cmd_AutoFilter[2]; }, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->setViewerStyle(c.style);
        QWidget* control = c.control();
        // Underline comes back as preset: the dialog offers no effects.
        qm::SetFont(control, QStringLiteral("Courier,9,0,0,0,1"));
        control->setFocusPolicy(Qt::StrongFocus);
        control->setFocus();
        // The Font command goes by the viewer's focused control, so a focus that did not arrive
        // would make the rest of the case test the wrong one.
        ASSERT_EQ(live->focusWidget(), control);
        const QFont before = control->font();
        // A marker that no font string equals: finding it afterwards proves that nothing was saved
        // under that key.
        qm::SaveSetting(QStringLiteral("AppFontLiveDataGrid"), QStringLiteral("-"));
        qm::SaveSetting(QStringLiteral("AppFontLiveDataTextBox"), QStringLiteral("-"));
        dialogs.fontAnswers.enqueue(answer);
        form->runCommand(QStringLiteral("mnuVFont"));
        // The text was supplied as "&Font"; the title must come without the mnemonic's ampersand.
        EXPECT_EQ(dialogs.fontTitles.last(), QStringLiteral("Font"));
        if (*c.key) {
            EXPECT_EQ(qm::GetSetting(QString::fromLatin1(c.key), {}), QString::fromLatin1(c.saved));
            EXPECT_EQ(control->font().pointSizeF(), 10.5);
            EXPECT_TRUE(control->font().bold());
        } else {
            EXPECT_EQ(control->font(), before);
            for (const char* key : {"AppFontLiveDataGrid", "AppFontLiveDataTextBox"})
                EXPECT_EQ(qm::GetSetting(QString::fromLatin1(key), {}), QStringLiteral("-"));
        }
    }
    // Cancel changes nothing.
    const QFont kept = live->Text1->font();
    // No answer is queued this time, so the dialog ends as cancelled.
    form->setViewerStyle(1);
    live->Text1->setFocus();
    form->runCommand(QStringLiteral("mnuVFont"));
    EXPECT_EQ(live->Text1->font(), kept);
    EXPECT_TRUE(dialogs.messages.isEmpty() || dialogs.messages.size() == 1);  // the load's COM port warning
}

TEST_F(ViewCommandsTest, ANewFontInAScriptListingRedrawsEveryListing) {
    loadForm();
    QList<qm::FileViewer*> listings;
    for (int i = 0; i < 2; ++i)
        listings << qm::openViewerWindow(form->mdiArea(), &form->viewerHost(), qm::qmLoadedScript, QString(), {});
    ASSERT_TRUE(listings[0] && listings[1]);
    // Only the second listing is active and focused, so the first can change its font only if the
    // command reaches every open listing.
    form->mdiArea()->setActiveSubWindow(listings[1]->subWindow());
    listings[1]->RichTextBox1->setFocus();
    ASSERT_EQ(listings[1]->focusWidget(), listings[1]->RichTextBox1);
    QFont answer(QStringLiteral("DejaVu Sans Mono"));
    answer.setPointSize(13);
    dialogs.fontAnswers.enqueue(answer);
    form->runCommand(QStringLiteral("mnuVFont"));
    for (qm::FileViewer* listing : listings) EXPECT_EQ(listing->RichTextBox1->font().pointSize(), 13);
    EXPECT_EQ(qm::GetSetting(QStringLiteral("AppFontScriptViewer"), {}), QStringLiteral("DejaVu Sans Mono,13,0,0,0,0"));
}

TEST_F(ViewCommandsTest, OnOffCommandsSaveTheirSettings) {
    loadForm();
    const struct {
        const char* command;
        const char* key;
        const char* checkItem;
    } cases[] = {
        {"mnuVLPause", "AppViewPauseScrolling", "mnuVLPause"},
        {"menuViewStatusBar", "AppViewStatusBar", "menuViewStatusBar"},
        {"mnuVTToolbar(0)", "AppViewToolbarStandard", "mnuVTToolbar(0)"},
        {"mnuVTToolbar(1)", "AppViewToolbarBuffer", "mnuVTToolbar(1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Two turns cover both saved values and bring each command back to where it started. The
        // expected value is read from the check mark, so the test does not depend on the starting
        // state; the pause check after the loop does need that return.
        for (int turn = 0; turn < 2; ++turn) {
            form->runCommand(QString::fromLatin1(c.command));
            const bool on = item(QString::fromLatin1(c.checkItem))->isChecked();
            EXPECT_EQ(qm::GetSetting(QString::fromLatin1(c.key), {}), on ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
    // Either of "play" and "pause" switches the pause.
    QAction* play = form->toolbarButton(0, QStringLiteral("play"));
    QAction* pause = form->toolbarButton(0, QStringLiteral("pause"));
    ASSERT_FALSE(item(QStringLiteral("mnuVLPause"))->isChecked());
    play->trigger();
    EXPECT_TRUE(item(QStringLiteral("mnuVLPause"))->isChecked());
    EXPECT_TRUE(pause->isChecked());
    pause->trigger();
    EXPECT_FALSE(item(QStringLiteral("mnuVLPause"))->isChecked());
    EXPECT_TRUE(play->isChecked());
}

TEST_F(ViewCommandsTest, TheViewStyleWithoutAViewerChangesOnlyTheChecksButtonsAndSetting) {
    loadForm();
    for (QMdiSubWindow* sub : form->mdiArea()->subWindowList()) sub->close();
    // Style 1 is the text view and 0 the grid. Ending on 0 also shows that the choice can be taken
    // back while no viewer is open.
    for (const int style : {1, 0}) {
        SCOPED_TRACE(style);
        form->runCommand(QStringLiteral("mnuVStyle(%1)").arg(style));
        EXPECT_EQ(item(QStringLiteral("mnuVStyle(0)"))->isChecked(), style == 0);
        EXPECT_EQ(item(QStringLiteral("mnuVStyle(1)"))->isChecked(), style == 1);
        EXPECT_EQ(form->toolbarButton(0, QStringLiteral("grid"))->isChecked(), style == 0);
        EXPECT_EQ(form->toolbarButton(0, QStringLiteral("text"))->isChecked(), style == 1);
        EXPECT_EQ(qm::app::ViewerStyle, style);
        EXPECT_EQ(qm::GetSetting(QStringLiteral("AppViewStyle"), {}), QString::number(style));
    }
    // Choosing a style must not open a viewer as a side effect.
    EXPECT_TRUE(form->mdiArea()->subWindowList().isEmpty());
}

TEST_F(ViewCommandsTest, TheStyleButtonsSwitchTheActiveViewer) {
    qm::FileViewer* live = liveViewerWith({"GT"});
    form->toolbarButton(0, QStringLiteral("text"))->trigger();
    EXPECT_EQ(live->DataViewStyle, 1);
    EXPECT_TRUE(live->Text1->isVisible());
    form->toolbarButton(0, QStringLiteral("grid"))->trigger();
    EXPECT_EQ(live->DataViewStyle, 0);
    EXPECT_TRUE(live->MSFlexGrid1->isVisible());
}

TEST_F(ViewCommandsTest, TheWindowMenuArrangesAndListsTheViewers) {
    loadForm();
    form->resize(900, 700);
    // Lets the pending layout run, so that the area measured below is the one the window really
    // has at its new size.
    QApplication::processEvents();
    for (int i = 0; i < 2; ++i)
        qm::openViewerWindow(form->mdiArea(), &form->viewerHost(), qm::qmLoadedScript, QString(), {});
    // Creation order fixes the indexes used below: the window opened by the load comes first, then
    // the two listings. Activating a window does not change it.
    const QList<QMdiSubWindow*> subs = form->mdiArea()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(subs.size(), 3);
    const QRect area = form->mdiArea()->viewport()->rect();

    form->runCommand(QStringLiteral("mnuWTile(1)"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(subs[i]->geometry().width(), area.width()) << i;
        if (i > 0) {
            // QRect::bottom() is the last row inside the rectangle, so the neighbour starts one
            // further. A window with top 0 and height 200 has bottom 199, and the next begins at
            // 200. The columns below follow the same rule with right().
            EXPECT_EQ(subs[i]->geometry().top(), subs[i - 1]->geometry().bottom() + 1) << i;
        }
    }
    form->runCommand(QStringLiteral("mnuWTile(2)"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(subs[i]->geometry().height(), area.height()) << i;
        if (i > 0) {
            EXPECT_EQ(subs[i]->geometry().left(), subs[i - 1]->geometry().right() + 1) << i;
        }
    }
    form->runCommand(QStringLiteral("mnuWCascade"));
    EXPECT_NE(subs[0]->pos(), subs[1]->pos());
    EXPECT_LT(subs[0]->pos().y(), subs[1]->pos().y());

    subs[2]->showMinimized();
    form->runCommand(QStringLiteral("mnuWArrange"));
    EXPECT_EQ(subs[2]->geometry().bottom(), area.bottom());
    EXPECT_EQ(subs[2]->x(), 0);

    // The list below the items activates the chosen viewer.
    form->MenuBar_Click(7);
    QStringList listed;
    QAction* first = nullptr;
    for (QAction* a : form->menu(QStringLiteral("MenuBar(7)"))->actions()) {
        // Matches entries such as "&1 " followed by a title: an ampersand, one digit and a space.
        // The menu's fixed items do not fit this form and are skipped.
        static const QRegularExpression entry(QStringLiteral("^&\\d "));
        if (!entry.match(a->text()).hasMatch()) continue;
        if (a->text().startsWith(QStringLiteral("&1 "))) first = a;
        listed << a->text();
    }
    EXPECT_EQ(listed.size(), 3) << listed.join(QLatin1Char('|')).toStdString();
    ASSERT_NE(first, nullptr);
    // Another window is made active first; otherwise the entry could do nothing and the check
    // would still pass.
    form->mdiArea()->setActiveSubWindow(subs[1]);
    first->trigger();
    EXPECT_EQ(form->mdiArea()->activeSubWindow(), subs[0]);
    EXPECT_TRUE(dialogs.messages.size() <= 1);
}

TEST_F(ViewCommandsTest, TextViewDisablesAutoFilterAndTheGridEnablesItAgain) {
    qm::FileViewer* live = liveViewerWith({"GT"});
    // Text comes first so that the return to the grid has a disabled AutoFilter to enable again.
    // The style is set through the viewer host here, not through a menu command, and the menu item
    // and button must follow all the same.
    for (const int style : {1, 0}) {
        SCOPED_TRACE(style);
        form->viewerHost().setViewerStyle(style);
        const bool gridShown = style == 0;
        EXPECT_EQ(live->MSFlexGrid1->isVisible(), gridShown);
        EXPECT_EQ(item(QStringLiteral("mnuVFAutoFilter"))->isEnabled(), gridShown);
        EXPECT_EQ(filterButton()->isEnabled(), gridShown);
    }
}

}  // namespace
