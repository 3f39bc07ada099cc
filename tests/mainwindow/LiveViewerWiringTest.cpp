// With the viewer services installed, the main window's load opens the live-data viewer, which then shows what
// the link receives.
#include "MainFormFixture.h"

#include "link/LinkEngine.h"
#include "mainwindow/Services.h"
#include "mainwindow/ViewerBridge.h"
#include "viewer/FileViewer.h"
#include "viewer/FlexGrid.h"
#include "viewer/ItemDetails.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

using qmtest::MainFormTest;

class LiveViewerWiring : public MainFormTest {
protected:
    LiveViewerWiring() { qm::installViewerServices(); }
};

TEST_F(LiveViewerWiring, TheLoadOpensTheLiveViewerAsAChildWindow) {
    loadForm();
    qm::FileViewer* live = qm::liveDataViewer();
    ASSERT_NE(live, nullptr);
    ASSERT_EQ(form->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(form->mdiArea()->subWindowList().first()->widget(), live);
    // File > New Live Data Session keeps the one live viewer.
    form->runCommand(QStringLiteral("mnuFNew"));
    EXPECT_EQ(form->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(qm::liveDataViewer(), live);
}

// Widths and font sizes that are no numbers, or none a window can take, give the viewer's own: the start shows
// only its "no port" box and the live viewer.
TEST_F(LiveViewerWiring, UnusableNumbersInTheViewersSettingsLeaveTheStartAlone) {
    for (const char* stored : {"nan,nan,nan,nan,nan,nan", "inf,-inf,1e999,-1e999,99999999999999999999,NaN"}) {
        SCOPED_TRACE(stored);
        qmtest::SettingsSandbox::clear();
        qm::SaveSetting(QStringLiteral("AppWindowFileViewerColWidths"), QString::fromLatin1(stored));
        qm::SaveSetting(QStringLiteral("AppGridWidthCol2"), QStringLiteral("nan"));
        qm::SaveSetting(QStringLiteral("AppFontLiveDataGrid"), QStringLiteral("DejaVu Sans Mono,") + stored);
        qm::SaveSetting(QStringLiteral("AppFontLiveDataTextBox"), QStringLiteral("DejaVu Sans Mono,inf,nan"));
        dialogs.messages.clear();
        loadForm();
        ASSERT_NE(qm::liveDataViewer(), nullptr);
        for (const auto& m : dialogs.messages)
            EXPECT_TRUE(m.text.startsWith(QLatin1String("No COM port"))) << m.text.toStdString();
        EXPECT_EQ(programEnds, 0);
    }
}

TEST_F(LiveViewerWiring, TheViewerDrivesTheMainWindowsMenusAndButtons) {
    loadForm();
    qm::ViewerHost& host = form->viewerHost();
    host.setMenuEnabled(QStringLiteral("mnuFNew"), -1, false);
    EXPECT_FALSE(form->menuItem(QStringLiteral("mnuFNew"))->isEnabled());
    host.setMenuEnabled(QStringLiteral("mnuFNew"), -1, true);
    EXPECT_TRUE(form->menuItem(QStringLiteral("mnuFNew"))->isEnabled());
    host.setButtonEnabled(QStringLiteral("find"), false);
    EXPECT_FALSE(form->toolbarButton(0, QStringLiteral("find"))->isEnabled());
}

TEST_F(LiveViewerWiring, PopupDetailsShowsTheFocusedGridsCurrentRow) {
    loadForm();
    qm::FileViewer* live = qm::liveDataViewer();
    ASSERT_NE(live, nullptr);
    qm::FlexGrid* grid = live->MSFlexGrid1;
    grid->AddItem(QStringLiteral("7\t2012-09-15 08:04:31.045\t3B 05 68 A0 01 C1\tGT\tRAD\tStatus\t01"));
    grid->RemoveItem(1);

    // Details acts only while the grid has the focus in the active viewer.
    live->Text1->show();
    live->Text1->setFocus();
    form->runCommand(QStringLiteral("mnuPDetails"));
    EXPECT_EQ(qm::ItemDetails::loaded(), nullptr);

    grid->setFocus();
    grid->setRow(1);
    form->runCommand(QStringLiteral("mnuPDetails"));
    qm::ItemDetails* details = qm::ItemDetails::loaded();
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(details->parentWidget(), form.get());
    EXPECT_EQ(details->txt_Data.value(1)->text(), QStringLiteral("3B 05 68 A0 01 C1"));
    delete details;
}

}  // namespace
