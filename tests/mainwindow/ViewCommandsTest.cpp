// View > Filter: AutoFilter (and the toolbar's "filter" button) and Show All act on the active viewer, and the menu
// and toolbar show its state.
#include "MainFormFixture.h"

#include "mainwindow/ViewerBridge.h"
#include "viewer/FileViewer.h"
#include "viewer/FlexGrid.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

namespace {

using qmtest::MainFormTest;

class ViewCommandsTest : public MainFormTest {
protected:
    ViewCommandsTest() { qm::installViewerServices(); }
    ~ViewCommandsTest() override { qm::mainServices().newLiveDataSession = nullptr; }

    // The loaded window with the live viewer active, its grid holding rows whose "From" cells are these.
    qm::FileViewer* liveViewerWith(const QStringList& from) {
        writeTexts(qmtest::mainWindowTexts() << QStringLiteral("1029;From"));
        loadForm();
        dialogs.messages.clear();  // the load's warning about the missing COM port
        qm::FileViewer* live = qm::liveDataViewer();
        EXPECT_NE(live, nullptr);
        form->mdiArea()->setActiveSubWindow(live->subWindow());
        qm::FlexGrid* g = live->MSFlexGrid1;
        g->setRows(1);
        for (int i = 0; i < from.size(); ++i)
            g->AddItem(QStringList{QString::number(i + 1), QString(), QString(), from[i]});
        return live;
    }

    QAction* filterButton() const { return form->toolbarButton(0, QStringLiteral("filter")); }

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
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        for (const bool on : {true, false}) {
            w.click();
            EXPECT_EQ(live->AutoFilterOn, on);
            EXPECT_EQ(item(QStringLiteral("mnuVFAutoFilter"))->isChecked(), on);
            EXPECT_EQ(filterButton()->isChecked(), on);
            EXPECT_TRUE(filterButton()->isEnabled());
            EXPECT_FALSE(item(QStringLiteral("mnuVFShowAll"))->isEnabled());
            EXPECT_EQ(live->cmd_AutoFilter[3]->isVisibleTo(live), on);
        }
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // The buttons carry the main window's picture and the menu item's caption.
    EXPECT_FALSE(live->cmd_AutoFilter[3]->icon().isNull());
    EXPECT_EQ(live->cmd_AutoFilter[3]->toolTip(), QStringLiteral(" AutoFilter - From "));
}

TEST_F(ViewCommandsTest, ShowAllIsUsableWhileAColumnIsFilteredAndShowsEveryRow) {
    qm::FileViewer* live = liveViewerWith({"GT", "IKE", "GT", "RAD"});
    form->runCommand(QStringLiteral("mnuVFAutoFilter"));
    live->MSFlexGridFilter(3, QStringLiteral("GT"));
    form->showAutoFilterState(true);
    EXPECT_TRUE(item(QStringLiteral("mnuVFShowAll"))->isEnabled());
    EXPECT_EQ(hiddenRows(live), 2);

    form->runCommand(QStringLiteral("mnuVFShowAll"));
    EXPECT_EQ(hiddenRows(live), 0);
    EXPECT_EQ(live->HiddenRowCount, 0);
    EXPECT_FALSE(item(QStringLiteral("mnuVFShowAll"))->isEnabled());
    EXPECT_TRUE(item(QStringLiteral("mnuVFAutoFilter"))->isChecked());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ViewCommandsTest, SwitchingOffThroughTheMenuShowsEveryRowOfTheGrid) {
    qm::FileViewer* live = liveViewerWith({"GT", "IKE", "GT"});
    form->runCommand(QStringLiteral("mnuVFAutoFilter"));
    live->MSFlexGridFilter(3, QStringLiteral("IKE"));
    ASSERT_EQ(hiddenRows(live), 2);
    form->runCommand(QStringLiteral("mnuVFAutoFilter"));
    EXPECT_EQ(hiddenRows(live), 0);
    for (int r = 1; r < live->MSFlexGrid1->Rows(); ++r)
        EXPECT_EQ(live->MSFlexGrid1->RowHeight(r), live->MSFlexGrid1->RowHeight(0)) << r;
}

TEST_F(ViewCommandsTest, ClearingAViewersGridKeepsWhetherItIsShown) {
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

TEST_F(ViewCommandsTest, WithoutAnActiveViewerTheCommandsEndInTheErrorBox) {
    const struct {
        const char* command;
        const char* source;
    } cases[] = {
        {"mnuVFAutoFilter", "mnuVFAutoFilter_Click.SetAutoFilterState"},
        {"mnuVFShowAll", "mnuVFShowAll_Click"},
    };
    loadForm();
    qm::app::DebugMode = true;  // the box names the error's source
    for (QMdiSubWindow* sub : form->mdiArea()->subWindowList()) sub->close();
    ASSERT_EQ(form->mdiArea()->activeSubWindow(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        dialogs.messages.clear();
        form->runCommand(QString::fromLatin1(c.command));
        ASSERT_FALSE(dialogs.messages.isEmpty());
        EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromLatin1(c.source)))
            << dialogs.messages[0].text.toStdString();
    }
}

TEST_F(ViewCommandsTest, TextViewDisablesAutoFilterAndTheGridEnablesItAgain) {
    qm::FileViewer* live = liveViewerWith({"GT"});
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
