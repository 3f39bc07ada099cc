#pragma once
// The scan engine: asks the devices of a scan mode for their identity and fault memory (or the vehicle's VIN, or
// its service information) and writes the report into a text sink, with a progress the user can close to stop
// it. It needs no window: the Scan window is one sink, tests use another.
#include "bus/BusRequester.h"
#include "frame/core/JobProgress.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QWidget;

namespace qm {

class QmError;

// Where a run writes its report, and what it asks of the window it runs for.
class ScanSink {
public:
    virtual ~ScanSink() = default;
    // The window's caption (the progress window's caption and the report's header).
    virtual QString caption() const = 0;
    virtual void replaceText(const QString& text) = 0;
    virtual void appendText(const QString& text) = 0;
    // Save, Re-Scan and Close.
    virtual void setButtonsEnabled(bool enabled) = 0;
    virtual void takeFocus() = 0;
    // False once the window was closed or a text view took it over: the run asks nothing more after the request
    // under way and writes nothing more.
    virtual bool wantsRun() const = 0;
    // The owner of the run's error box.
    virtual QWidget* boxOwner() const = 0;
};

// The clock of the report's header and of saved files; tests fix it.
QDateTime scanNow();
void setScanClock(std::function<QDateTime()> clock);

// Runs the scan of `ScanMode` (0 to 4) on `link`; `device` is the device of a single-device scan. Replaces the
// sink's text with the report. Holds the bus for the whole run: while another job holds it, raises
// errBusJobRunning before touching the sink. Any other error ends the run in its report and the common error box.
void runScan(BusRequester& link, JobProgress& progress, ScanSink& sink, qint16 ScanMode, quint8 device = 0);

}  // namespace qm
