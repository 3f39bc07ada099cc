// The Tools menu opens the frame's Options dialog and comment window, and the dialog reaches the main window.
#include "MainFormFixture.h"

#include "frame/OptionsDialog.h"
#include "frame/ProgramState.h"
#include "frame/ShellHooks.h"
#include "frame/WindowQueries.h"

#include <QApplication>
#include <QTimer>

namespace {

using qmtest::MainFormTest;

TEST_F(MainFormTest, ToolsOptionsShowsTheOptionsDialogModally) {
    loadForm();
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<qm::OptionsDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->windowTitle();
            dialog->reject();
        }
    });
    form->runCommand(QStringLiteral("menuToolsOptions"));
    EXPECT_EQ(shown, QStringLiteral("Options"));
    EXPECT_FALSE(qm::IsFormLoaded(QStringLiteral("Options")));
}

TEST_F(MainFormTest, TheAddCommentCommandOpensTheCommentWindow) {
    loadForm();
    form->runCommand(QStringLiteral("menuToolsAddComment"));
    EXPECT_TRUE(qm::IsFormLoaded(QStringLiteral("AddComment")));
}

TEST_F(MainFormTest, TheOptionsDialogSwitchesExpertModeThroughTheMainWindow) {
    loadForm();
    qm::shellHooks().setExpertMode(true);
    EXPECT_TRUE(qm::app::ExpertMode);
    qm::shellHooks().setExpertMode(false);
    EXPECT_FALSE(qm::app::ExpertMode);
}

}  // namespace
