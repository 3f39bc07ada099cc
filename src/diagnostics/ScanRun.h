#pragma once
// The scan engine: asks the devices of a scan mode for their identity and fault memory (or the vehicle's VIN, or
// its service information) and writes the report into a text sink, with a progress window the user can close to
// stop it. It needs no window: the Scan window is one sink, tests use another.
#include "bus/BusRequester.h"

#include <QDateTime>
#include <QIcon>
#include <QString>

#include <functional>

class QWidget;

namespace qm {

class QmError;

// Where a run writes its report, and what it asks of the window it runs for.
class ScanSink {
public:
    virtual ~ScanSink() = default;
    // The window's caption (the progress window's caption and the report's header) and icon.
    virtual QString caption() const = 0;
    virtual QIcon icon() const = 0;
    virtual void replaceText(const QString& text) = 0;
    virtual void appendText(const QString& text) = 0;
    // Save, Re-Scan and Close.
    virtual void setButtonsEnabled(bool enabled) = 0;
    virtual void takeFocus() = 0;
    // False once the window was closed or a text view took it over: the run asks nothing more after the request
    // under way and writes nothing more.
    virtual bool wantsRun() const = 0;
    // The owner of the run's error box and progress window.
    virtual QWidget* boxOwner() const = 0;
};

// The progress window as a run uses it.
class ScanProgress {
public:
    virtual ~ScanProgress() = default;
    // Shown above `jobWindow`, the window the job runs for.
    virtual void show(const QString& caption, const QIcon& icon, const QString& label, QWidget* jobWindow) = 0;
    // False once the user closed it (Cancel).
    virtual bool isShown() const = 0;
    virtual void setValue(int percent) = 0;
    virtual void setLabel(const QString& label) = 0;
    // Closes it as Cancel does; nothing when it is closed already.
    virtual void close() = 0;
};

// The program's progress window.
ScanProgress& progressWindow();

// The clock of the report's header and of saved files; tests fix it.
QDateTime scanNow();
void setScanClock(std::function<QDateTime()> clock);

// Runs the scan of `ScanMode` (0 to 4) on `link`; `device` is the device of a single-device scan. Replaces the
// sink's text with the report. Holds the bus for the whole run: while another job holds it, raises
// errBusJobRunning before touching the sink. Any other error ends the run in its report and the common error box.
void runScan(BusRequester& link, ScanProgress& progress, ScanSink& sink, qint16 ScanMode, quint8 device = 0);

}  // namespace qm
