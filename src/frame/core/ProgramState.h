#pragma once
// Program-wide values of the frame and the main window. Each is written only by the subsystem named beside it;
// everyone may read it. The bus link's values live in link/LinkState.h; bus/ reads none of them (BusOptions).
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

// Main window (written by mainwindow/ only; read below it, so declared here).
inline bool ExpertMode = false;
inline bool E31Mode = false;
inline bool DeveloperMode = false;
// The data views' style: 0 grid, 1 text box ("AppViewStyle").
inline int ViewerStyle = 0;
// The update check runs without its progress window and messages (the automatic check at start).
inline bool SilentUpdate = false;

}  // namespace qm::app
