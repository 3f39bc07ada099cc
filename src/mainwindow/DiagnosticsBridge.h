#pragma once
// Wires the Scan menu's diagnostics jobs into the main window's services: the scans run in the Scan window, the
// clearing of fault codes on the main window's link.

namespace qm {

void installDiagnosticsServices();

}  // namespace qm
