#pragma once
// Wires the diagnostics jobs into the main window (DiagnosticsJobs of Services.h): the scans run in the Scan
// window, the clearing of fault codes, the raw coding-data save and the status readouts on the main window's link.

namespace qm {

void installDiagnosticsServices();

}  // namespace qm
