// Out of line so that saving and restoring every value is compiled once, not in every test.
#include "support/ProgramStateGuard.h"

namespace qmtest {

// Copies the values as they stand when the guard is made, so it has to be constructed before the
// test changes one of them: whatever was set earlier counts as the state to go back to.
ProgramStateGuard::ProgramStateGuard()
    : debug_(qm::app::DebugMode), verbose_(qm::app::VerboseDebugMode), expert_(qm::app::ExpertMode),
      e31_(qm::app::E31Mode), developer_(qm::app::DeveloperMode), protocol_(qm::app::BusProtocol),
      simulation_(qm::app::SimulationMode), language_(qm::app::CurrentLanguage),
      startupLogging_(qm::app::StartupLogging), betaBuild_(qm::app::BetaBuild),
      useBetaRelease_(qm::app::UseBetaRelease), appTitle_(qm::app::AppTitle),
      versionText_(qm::app::AppVersionText), commandLine_(qm::app::CommandLine),
      availableLanguages_(qm::app::AvailableLanguages) {}

// Runs on any exit from the guard's scope, a failed assertion's early return included. With nested
// guards the inner one restores first, so the outer one's values stand at the end. A value needs
// its member, its copy and its line here.
ProgramStateGuard::~ProgramStateGuard() {
    qm::app::DebugMode = debug_;
    qm::app::VerboseDebugMode = verbose_;
    qm::app::ExpertMode = expert_;
    qm::app::E31Mode = e31_;
    qm::app::DeveloperMode = developer_;
    qm::app::BusProtocol = protocol_;
    qm::app::SimulationMode = simulation_;
    qm::app::CurrentLanguage = language_;
    qm::app::StartupLogging = startupLogging_;
    qm::app::BetaBuild = betaBuild_;
    qm::app::UseBetaRelease = useBetaRelease_;
    qm::app::AppTitle = appTitle_;
    qm::app::AppVersionText = versionText_;
    qm::app::CommandLine = commandLine_;
    qm::app::AvailableLanguages = availableLanguages_;
}

}  // namespace qmtest
