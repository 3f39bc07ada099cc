// The Code menu opens the coding windows, and the program waits for a window that cannot close yet.
#include "MainFormFixture.h"

#include "frame/WindowQueries.h"
#include "frame/WindowRegistry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

using qmtest::MainFormTest;

// Stands for a window whose coding job is still running.
class BusyWindow : public QWidget {
public:
    BusyWindow() : QWidget(nullptr, Qt::Window) {}
    bool busy = true;

protected:
    void closeEvent(QCloseEvent* e) override {
        if (busy) e->ignore();
        else e->accept();
    }
};

TEST_F(MainFormTest, CodeNavigationOpensTheNavigationWindow) {
    loadForm();
    form->runCommand(QStringLiteral("menuCodeNav"));
    EXPECT_TRUE(qm::IsFormLoaded(QStringLiteral("NAVE")));
    QWidget* nave = qm::FindLoadedWindow(QStringLiteral("NAVE"));
    ASSERT_NE(nave, nullptr);
    EXPECT_TRUE(nave->isVisible());
    EXPECT_TRUE(nave->isWindow());
    EXPECT_EQ(nave->parentWidget(), form.get());
}

TEST_F(MainFormTest, CodeLightControlModuleOpensTheLightModuleWindow) {
    loadForm();
    form->runCommand(QStringLiteral("menuCodeLCM"));
    QWidget* lcm = qm::FindLoadedWindow(QStringLiteral("LCM"));
    ASSERT_NE(lcm, nullptr);
    EXPECT_TRUE(lcm->isVisible());
    EXPECT_EQ(lcm->parentWidget(), form.get());
}

TEST_F(MainFormTest, ClosingWaitsForAWindowThatCannotCloseYet) {
    loadForm();
    form->show();
    BusyWindow busy;
    qm::RegisterWindow(&busy, QStringLiteral("Busy"));
    busy.show();
    EXPECT_FALSE(form->close());
    EXPECT_EQ(programEnds, 0);
    busy.busy = false;
    QElapsedTimer waited;
    waited.start();
    while (programEnds == 0 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(programEnds, 1) << "the close is carried out once the window lets go";
    qm::UnregisterWindow(&busy);
}

}  // namespace
