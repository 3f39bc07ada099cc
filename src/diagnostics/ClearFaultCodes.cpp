/*
 * Sends one clearing command to a device picked by the user and turns the status byte that comes
 * back into a sentence for a message box.
 */
#include "diagnostics/ClearFaultCodes.h"

#include "bus/DeviceNames.h"
#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "frame/core/ByteText.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/widgets/WindowHost.h"

namespace qm {

QString clearFaultCodesMessage(quint8 address, quint8 status) {
    const QString name = getDeviceName(address, true, false);
    switch (status) {
    case 0x00: return {};
    case diag::kAcknowledged: return name + QStringLiteral(" reported success");
    case diag::kBusy: return name + QStringLiteral(" is busy, try again");
    case diag::kNotAcknowledged: return name + QStringLiteral(" refused the command");
    default:
        return name + QStringLiteral(" responded with unknown response: ") +
               ByteHex(status);
    }
}

void clearFaultCodesFmDevice(BusRequester& link, const QString& menuCaption) {
    QWidget* owner = mainWindow();
    try {
        const QString device = windowHost().getDevice(devselect::ClearsFaultCodes);
        // Raised as an error so that cancelling leaves by the same catch as a failure, where
        // reportError handles it.
        if (device.isEmpty()) raiseError(err::UserInterrupt, QString(), QStringLiteral("clearFaultCodesFmDevice"));
        bool ok = false;
        const int value = device.toInt(&ok);
        // toInt reads decimal here, so "128" passes while "0x80" fails. The range check must
        // precede the cast, which would otherwise wrap 256 to address 0.
        if (!ok || value < 0 || value > 255) raiseError(err::Overflow);
        const quint8 address = quint8(value);
        // Lives to the end of the try block: the job spans the request and the message box, and is
        // released before the catch runs.
        const BusJob hold = link.beginBusJob();
        const quint8 status = clearStoredFaultCodes(link, address);
        const QString message = clearFaultCodesMessage(address, status);
        if (!message.isEmpty()) MsgBoxApi(owner, message, box::OkOnly, app::AppTitle);
    } catch (const QmError& e) {
        reportError(owner, u"clearFaultCodesFmDevice", RemoveMenuControlChars(menuCaption), e);
    }
}

}  // namespace qm
