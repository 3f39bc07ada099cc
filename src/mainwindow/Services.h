#pragma once
// What the main window's load and commands ask of windows and subsystems that it starts but does not own: the
// live-data viewer, the script engine, the update check, the log export, the capture replay and
// the diagnostics jobs of the Scan, Code and Status menus. Each hook has a default (harmless, or the real one for
// the export and the replay), so the main window runs on its own; start-up wires the rest. A menu item whose
// diagnostics job is not wired stays disabled.
#include <QString>
#include <QtGlobal>

#include <functional>

class QWidget;

namespace qm {

class QuillmarMainForm;

struct MainServices {
    // File > New Live Data Session: opens the live-data viewer, or clears and focuses the open one.
    std::function<void(QuillmarMainForm&)> newLiveDataSession;
    // The automatic update check of the start (SilentUpdate is set before).
    std::function<void(QuillmarMainForm&)> checkForUpdatesIfDue;

    // Script engine: the start-up script, its number of events, the scripting switch and the load event.
    std::function<void()> loadStartupScript;
    std::function<int()> scriptEventCount;
    std::function<void(QuillmarMainForm&, bool turnedOn)> setScriptingState;
    std::function<void(int kind)> executeOnEvent;

    // Replaces the capture replay (readBinFile) and the log export (readLogFile, no output window).
    std::function<void(QuillmarMainForm&, const QString& binFilename)> readBinFile;
    std::function<void(QuillmarMainForm&, const QString& logFilename, qint16 mode, const QString& outputFilename)>
        readLogFile;

    // Diagnostics jobs. LoadAndrunScan: mode 0 one device (`device` the decimal address text), 1 the audio and
    // navigation system, 2 all modules, 3 vehicle ID, 4 service information (`device` empty); it opens the Scan
    // window and runs the scan. The clearing of fault codes and the raw coding-data save ask for their device
    // themselves; a cancelled choice ends them with error 18. showDeviceIOstatus: the device's status readout,
    // titled with the Status item's caption (its "&" still in it); it reports its own errors.
    std::function<void(int ScanMode, const QString& device)> LoadAndrunScan;
    std::function<void()> clearFaultCodesFmDevice;
    std::function<void()> SaveRawCodingData;
    std::function<void(quint8 DeviceAdr, const QString& resultsTitle)> showDeviceIOstatus;

    // Ends the program (the event loop returns).
    std::function<void()> endProgram;
};

// The hooks in force; unset members act as their defaults.
MainServices& mainServices();

}  // namespace qm
