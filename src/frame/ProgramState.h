#pragma once
// Program-wide values. Each is written only by the subsystem named beside it; everyone may read it.
#include <QString>
#include <QStringList>

namespace qm::app {

// Start-up (frame).
inline bool DebugMode = false;
inline bool VerboseDebugMode = false;
inline bool StartupLogging = false;
inline bool BetaBuild = true;
inline bool UseBetaRelease = false;
inline QString AppTitle = QStringLiteral("Quillmar");
inline QString AppVersionText;
inline QString CurrentLanguage;
// The arguments the program was started with, as one line (the main window's load reads its switches).
inline QString CommandLine;
// Codes of the valid language files found at start, spelled as in the file names.
inline QStringList AvailableLanguages;

// Main window.
inline bool ExpertMode = false;
inline bool E31Mode = false;
inline bool DeveloperMode = false;
// The data views' style: 0 grid, 1 text box ("AppViewStyle").
inline int ViewerStyle = 0;
// The update check runs without its progress window and messages (the automatic check at start).
inline bool SilentUpdate = false;

// Bus link: 0 Auto (not yet known, frames built in I/K form), 1 I/K-bus, 2 D-Bus.
enum BusProtocolValue : int { ProtocolAuto = 0, ProtocolIK = 1, ProtocolDBus = 2 };
inline int BusProtocol = ProtocolAuto;
inline bool SimulationMode = false;

// Device emulators: set while the emulator's window is open.
inline bool K1200FormOpen = false;

}  // namespace qm::app
