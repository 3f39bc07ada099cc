// The Code menu opens the coding windows, and the program waits for a window that cannot close yet.
#include "MainFormFixture.h"

#include "frame/widgets/WindowQueries.h"
#include "frame/widgets/WindowRegistry.h"

#include "frame/widgets/WindowJob.h"

#include <QCoreApplication>

#include <memory>

namespace {

using qmtest::MainFormTest;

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

TEST_F(MainFormTest, ExitWaitsForTheRunningBusJobsAndEndsTheProgramOnceTheLastHasEnded) {
    loadForm();
    form->show();
    {
        // What a window's job counts while it runs.
        const qm::detail::RunningWindowJob first;
        auto second = std::make_unique<qm::detail::RunningWindowJob>();
        EXPECT_FALSE(form->close());
        EXPECT_FALSE(form->close());  // asked twice: still one exit
        second.reset();
        QCoreApplication::processEvents();
        EXPECT_EQ(programEnds, 0);
    }
    EXPECT_EQ(programEnds, 0) << "never from inside the job's last frame";
    QCoreApplication::processEvents();
    EXPECT_EQ(programEnds, 1) << "the close is carried out once the last job has ended";
}

}  // namespace
