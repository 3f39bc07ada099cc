#pragma once
// The Status menu's live readouts: a device's identity once, then its decoded I/O status, refreshed in the Scan
// window's text viewer until that window is closed or taken over; and the vehicle's VIN in the status bar.
#include "bus/BusRequester.h"

#include <QString>

namespace qm {

// The window a readout writes into.
class ReadoutView {
public:
    virtual ~ReadoutView() = default;
    // Shows the window empty, captioned with `title` (without "&" and "…"); the readout owns it from now on.
    virtual void open(const QString& title) = 0;
    // True while the window is loaded and no later readout, scan or text view has taken it.
    virtual bool stillOwned() const = 0;
    // Replaces the window's whole text.
    virtual void write(const QString& text) = 0;
};

// The Scan window as the readout's view. It holds the window through a guarded pointer, so a window closed and
// deleted while a request waited is never touched.
ReadoutView& scanReadoutView();

// The pause between two turns: `AppStatusPollingIntervalms` read afresh, 0 to 64000 ms (default 2000).
int statusPollingInterval();

// One readout of the device at `DeviceAdr` (0x7F, 0x12 and 0x68 have a status; any other address shows its
// identity only), titled `resultsTitle`. Each turn takes the bus for its requests and is skipped while another
// job holds it; the pause holds nothing. Every turn lets events run, through its request's wait or a pause, even
// with no pause set. Returns when the window is closed or taken over, when the program closes (its pause ends at
// once), or after an error, which it reports itself in the common error box.
void showDeviceIOstatus(BusRequester& link, ReadoutView& view, quint8 DeviceAdr, const QString& resultsTitle);

// Puts the vehicle's VIN into panel 4 of the status bar, read from the light module (as the cluster and itself)
// when it has been heard, else from the navigation computer; nothing is asked when neither has been heard, and an
// empty VIN leaves the panel as it is. Errors are passed on.
void showVehicleVIN(BusRequester& link);

}  // namespace qm
