#pragma once
// What the main window's load and commands ask of the subsystems it starts but does not own, as three small
// interfaces, one per provider:
//   MainServices      the update check, the script engine, the capture replay, the log export and the end of the
//                     program; each default body is the real one, tests install a recording fake
//   LiveDataOpener    File > New Live Data Session; the viewer bridge installs it at start-up (none: nothing opens)
//   DiagnosticsJobs   the Scan, Code and Status menus' jobs; the diagnostics bridge installs them at start-up, and
//                     while none are installed their menu items stay disabled
#include <QString>
#include <QtGlobal>

namespace qm {

class QuillmarMainForm;

class MainServices {
public:
    virtual ~MainServices() = default;

    // The automatic update check of the start (SilentUpdate is set before).
    virtual void checkForUpdatesIfDue(QuillmarMainForm& form);

    // Script engine: the start-up script, its number of events, the scripting switch and the load event.
    virtual void loadStartupScript(QuillmarMainForm& form);
    virtual int scriptEventCount(QuillmarMainForm& form);
    virtual void setScriptingState(QuillmarMainForm& form, bool turnedOn);
    virtual void executeOnEvent(QuillmarMainForm& form, qint16 kind);

    // The capture replay of File > Open and the log export of File > Save As (no output window).
    virtual void readBinFile(QuillmarMainForm& form, const QString& binFilename);
    virtual void readLogFile(QuillmarMainForm& form, const QString& logFilename, qint16 mode,
                             const QString& outputFilename);

    // Ends the program: the window hides and the event loop returns.
    virtual void endProgram(QuillmarMainForm& form);
};

// The services in force: the installed ones, else the real ones.
MainServices& mainServices();
// Installs the services (nullptr: the real ones again); returns the previous ones.
MainServices* setMainServices(MainServices* services);

class LiveDataOpener {
public:
    virtual ~LiveDataOpener() = default;
    // Opens the live-data viewer, or clears and focuses the open one.
    virtual void newLiveDataSession(QuillmarMainForm& form) = 0;
};

// The installed opener; nullptr while there is none.
LiveDataOpener* liveDataOpener();
// Installs the opener (nullptr takes it out); returns the previous one.
LiveDataOpener* setLiveDataOpener(LiveDataOpener* opener);

class DiagnosticsJobs {
public:
    virtual ~DiagnosticsJobs() = default;

    // Mode 0 one device (`device` the decimal address text), 1 the audio and navigation system, 2 all modules,
    // 3 vehicle ID, 4 service information (`device` empty); it opens the Scan window and runs the scan.
    virtual void LoadAndrunScan(QuillmarMainForm& form, int ScanMode, const QString& device) = 0;
    // The clearing of fault codes and the raw coding-data save ask for their device themselves; a cancelled
    // choice ends them with error 18.
    virtual void clearFaultCodesFmDevice(QuillmarMainForm& form) = 0;
    virtual void SaveRawCodingData(QuillmarMainForm& form) = 0;
    // The device's status readout, titled with the Status item's caption (its "&" still in it); it reports its
    // own errors.
    virtual void showDeviceIOstatus(QuillmarMainForm& form, quint8 DeviceAdr, const QString& resultsTitle) = 0;
};

// The installed jobs; nullptr while there are none.
DiagnosticsJobs* diagnosticsJobs();
// Installs the jobs (nullptr takes them out); returns the previous ones.
DiagnosticsJobs* setDiagnosticsJobs(DiagnosticsJobs* jobs);

}  // namespace qm
