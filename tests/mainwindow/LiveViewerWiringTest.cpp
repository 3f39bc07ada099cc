// With the viewer services installed, the main window's load opens the live-data viewer, which then shows what
// the link receives.
#include "MainFormFixture.h"

#include "link/LinkEngine.h"
#include "mainwindow/Services.h"
#include "mainwindow/ViewerBridge.h"
#include "viewer/FileViewer.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

using qmtest::MainFormTest;

class LiveViewerWiring : public MainFormTest {
protected:
    LiveViewerWiring() { qm::installViewerServices(); }
    ~LiveViewerWiring() override { qm::mainServices().newLiveDataSession = nullptr; }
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

}  // namespace
