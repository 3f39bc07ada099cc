#pragma once
// What start-up installs before the main window is made: the real live-data opener and the diagnostics jobs of
// the Scan, Code and Status menus (the installers of Services.h's interfaces). Without it the window runs on its
// own, with those menu items doing nothing or disabled.

namespace qm {

void installMainWindowServices();

}  // namespace qm
