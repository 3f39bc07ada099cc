// The Tools menu opens the frame's Options dialog and comment window, and the dialog reaches the main window. In
// every mode and on every bus protocol, Options can be reached and simulation, once on, can be switched off.
#include "MainFormFixture.h"

#include "support/FocusWait.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"

#include "frame/widgets/OptionsDialog.h"
#include "frame/core/ProgramState.h"
#include "frame/core/ShellHooks.h"
#include "frame/widgets/WindowQueries.h"

#include <QApplication>
#include <QTest>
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

// F9 as the user presses it: to the active main window, through the shortcut map.
void pressF9(QWidget* window) {
    ASSERT_TRUE(qmtest::activate(window));
    QTest::keyClick(window, Qt::Key_F9);
}

TEST_F(MainFormTest, OptionsAndTheWayOutOfSimulationAreThereInEveryModeAndProtocol) {
    const QString suffix = QStringLiteral(" [Simulation Mode]");
    for (const bool expert : {false, true}) {
        for (const bool simulation : {false, true}) {
            for (const int protocol : {qm::app::ProtocolAuto, qm::app::ProtocolIK, qm::app::ProtocolDBus}) {
                SCOPED_TRACE(QStringLiteral("expert %1, simulation %2, protocol %3")
                                 .arg(expert)
                                 .arg(simulation)
                                 .arg(protocol)
                                 .toStdString());
                qm::SaveSetting(QStringLiteral("AppExpertMode"), expert ? 1 : 0);
                qm::SaveSetting(QStringLiteral("AppTestMode"), simulation ? 1 : 0);
                auto& f = loadForm();
                f.link().Cbo_BusProtocol_Change(protocol);
                QAction* simulationItem = item(QStringLiteral("menuToolsSimulationMode"));

                EXPECT_TRUE(item(QStringLiteral("MenuBar(6)"))->isVisible());
                EXPECT_TRUE(item(QStringLiteral("menuToolsOptions"))->isVisible());
                EXPECT_TRUE(item(QStringLiteral("menuToolsOptions"))->isEnabled());
                EXPECT_EQ(f.windowTitle().contains(suffix), simulation);
                // Offered to switch on in expert mode; always there to switch off.
                EXPECT_EQ(simulationItem->isVisible(), expert || simulation);
                EXPECT_EQ(simulationItem->isEnabled(), expert || simulation);  // hidden, it takes no F9
                EXPECT_EQ(simulationItem->shortcut(), QKeySequence(Qt::Key_F9));

                pressF9(&f);
                const bool switched = expert || simulation;  // F9 works exactly where the item is shown
                EXPECT_EQ(qm::app::SimulationMode, simulation != switched);
                EXPECT_EQ(f.windowTitle().contains(suffix), simulation != switched);
                EXPECT_EQ(qm::GetSetting(QStringLiteral("AppTestMode"), {}),
                          QString::number(int(simulation != switched)));
                // Switched off outside expert mode, the item goes: it only switches on for experts.
                EXPECT_EQ(simulationItem->isVisible(), expert || qm::app::SimulationMode);
            }
        }
    }
}

}  // namespace
