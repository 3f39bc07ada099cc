/*
 * Runs one scan from the header line to the closing lists and writes the report into a sink as the
 * replies come in. runScan takes the bus and builds a Run; go() prepares sink and progress, picks
 * the loop for the mode and ends in finish() or, for a stopped run, endCancelled(). The loops ask
 * goesOn() and windowLeft() whether to continue; when the answer is to stop, the run has already
 * been ended and the loop must return at once. Text reaches the sink only through append() and
 * replace(), which drop it once the sink no longer wants the run.
 */
#include "diagnostics/ScanRun.h"

#include "bus/DeviceAddresses.h"
#include "bus/DeviceNames.h"
#include "bus/DiagRequests.h"
#include "bus/Frame.h"
#include "bus/NumberFormat.h"
#include "diagnostics/ScanSimulation.h"
#include "diagnostics/ScanTexts.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/LogSink.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "link/LinkState.h"

#include <QCoreApplication>

namespace qm {

namespace {

const QString kDashes = QString(50, QLatin1Char('-'));


// A function-local static is set up at its first use, whatever the order in which other files set
// up theirs. While it holds no function, scanNow() takes the system time.
std::function<QDateTime()>& scanClock() {
    static std::function<QDateTime()> c;
    return c;
}

// One run of a scan.
class Run {
public:
    Run(BusRequester& link, JobProgress& progress, ScanSink& sink, qint16 mode, quint8 device)
        : link_(link), progress_(progress), sink_(sink), mode_(mode), device_(device) {}

    void go() {
        debugTrace(QStringLiteral("!"));
        switch (mode_) {
        case qmScanSingle: debugTrace(QStringLiteral("! Single device scan started")); break;
        case qmScanAudioNav: debugTrace(QStringLiteral("! ") + LoadResString(1225)); break;
        case qmScanAll: debugTrace(QStringLiteral("! ") + LoadResString(1224)); break;
        default: break;
        }
        sink_.setButtonsEnabled(false);
        progress_.start(sink_.caption(), LoadResString(1203) + kEllipsis);
        try {
            replace(LoadResString(1209).replace(QStringLiteral("%%"), sink_.caption()) + QLatin1Char(' ') +
                    generalDateTime(scanNow()) + kCrLf + kCrLf);
            bool completed = true;
            // The range test relies on qmScanAudioNav lying between qmScanSingle and qmScanAll. A
            // mode that matches none of the branches leaves a report of the header alone.
            if (mode_ >= qmScanSingle && mode_ <= qmScanAll) completed = deviceLoop();
            else if (mode_ == qmScanServiceInfo) serviceInformation();
            else if (mode_ == qmScanVehicleId) completed = vehicleIdentification();
            // endCancelled() has already closed the progress and freed the buttons, so finish() is
            // left out.
            if (!completed) return;
            finish();
            debugTrace(QStringLiteral("! Scan completed"));
        } catch (const QmError& e) {
            const QString source = QStringLiteral("runScan.") + e.source();
            append(kCrLf + LoadResString(50) + QStringLiteral(" - ") + TidyErrorSource(source) + QStringLiteral(" - ") +
                   e.description() + kCrLf);
            // Comes before the error box, which would otherwise open with the progress window
            // still up and the buttons disabled.
            finish();
            reportError(sink_.boxOwner(), u"runScan", QString(), e);
        }
    }

private:
    // A text view may have taken the window over meanwhile: then nothing more goes into it.
    void append(const QString& text) {
        if (sink_.wantsRun()) sink_.appendText(text);
    }
    void replace(const QString& text) {
        if (sink_.wantsRun()) sink_.replaceText(text);
    }

    void finish() {
        progress_.close();
        sink_.setButtonsEnabled(true);
        if (sink_.wantsRun()) sink_.takeFocus();
    }

    // True while the run goes on; otherwise the run has ended as cancelled.
    bool goesOn(bool logAlways) {
        if (!progress_.cancelled() && sink_.wantsRun()) return true;
        endCancelled(logAlways);
        return false;
    }

    // After each request: a window closed or taken over meanwhile gets no further request. (The progress
    // window's Cancel is looked at once per device, so a cancelled device keeps its lines whole.)
    bool windowLeft() {
        if (sink_.wantsRun()) return false;
        endCancelled(false);
        return true;
    }

    void endCancelled(bool logAlways) {
        progress_.close();
        sink_.setButtonsEnabled(true);
        append(kCrLf + LoadResString(1226) + kCrLf);
        // Only the VIN scan passes true; a stopped device scan reaches the log in debug mode
        // alone.
        if (logAlways || app::DebugMode) WriteLogFile(QStringLiteral("! ") + LoadResString(1226));
    }

    void showProgress(qsizetype i, qsizetype n, quint8 address) {
        line_ = LoadResString(1204) + QLatin1Char(' ') + deviceShortName(address) + kEllipsis;
        // The device loop passes its count plus one, so 15 devices end at 15 * 100 / 16, rounded
        // to 94. The VIN scan passes the plain count, and three devices give 33, 67 and 100.
        progress_.advance(qRound(double(i + 1) * 100.0 / double(n)), line_);
    }

    bool deviceLoop() {
        const QList<quint8> devices = scanDevices(mode_, device_, app::BusProtocol);
        // Matched to devices by index. An address passed over by skippedByScan() keeps false, so
        // it is not marked as being without contact.
        QList<bool> noContact(devices.size(), false);
        QStringList found{QString()};
        QString memoryCanned, codesCanned;
        append(kDashes + kCrLf + LoadResString(1210) + kCrLf + kCrLf);
        const qsizetype n = devices.size();
        for (qsizetype i = 0; i < n; ++i) {
            // Lets a click on Cancel or a closing window take effect before goesOn() looks for it.
            QCoreApplication::processEvents();
            const quint8 address = devices.at(i);
            if (skippedByScan(address)) continue;
            if (!goesOn(false)) return false;
            showProgress(i, n + 1, address);
            // Simulation plays one car: an address outside it is not asked (asking it would only wait out every
            // time-out) and has no contact.
            if (link_.simulationMode() && !inSimulatedCar(address)) {
                noContact[i] = true;
                continue;
            }

            const QString canned = simulatedIdentityReply(address);
            if (const QString m = cannedFaultMemoryReply(address); !m.isEmpty()) memoryCanned = m;
            if (const QString c = cannedFaultCodesReply(address); !c.isEmpty()) codesCanned = c;
            debugTrace(QStringLiteral("! Scanning device: ") + deviceShortName(address));

            DeviceIdentity identity = getIdentity(link_, address, canned);
            if (windowLeft()) return false;
            // Neither a part number nor a short text does not yet mean that no device is there.
            // Except on the D-Bus, a status request with command 01 is sent under the cluster's
            // address, and a reply with command 02 counts as contact.
            if (identity.PartNumber.isEmpty() && identity.ShortIdText.isEmpty()) {
                if (app::BusProtocol == app::ProtocolDBus) {
                    noContact[i] = true;
                    continue;
                }
                const QString statusCanned = SetNewTxAdr(kStatusReply, address);
                BusRequest status{.sender = dev::kCluster, .receiver = address, .data = QByteArray(1, '\x01'),
                                  .replyTo = std::nullopt, .replyCommand = quint8(0x02),
                                  .simulatedReply = statusCanned};
                const QByteArray statusReply = link_.request(status);
                if (windowLeft()) return false;
                if (statusReply.isEmpty()) {
                    noContact[i] = true;
                    continue;
                }
                // Starts afresh, so nothing left from the failed identity read gets into the
                // report; only the address and the names are filled in.
                identity = DeviceIdentity{};
                identity.Address = address;
                identity.ShortName = deviceShortName(address).leftJustified(4, QLatin1Char(' '));
                identity.LongName = deviceLongName(address);
            }
            append(identity.ShortName.leftJustified(4, QLatin1Char(' ')) + QLatin1Char('\t') + identity.LongName +
                   kCrLf);
            append(formatScanIdentity(identity) + kCrLf);

            // The default stands in when no canned reply is set; clearing the text after use keeps
            // one device's faults from showing up at the next.
            if (memoryCanned.isEmpty()) memoryCanned = kDefaultFaultMemoryReply;
            const qint16 count = getFaultMemory(link_, address, memoryCanned);
            if (windowLeft()) return false;
            memoryCanned.clear();
            QStringList codes;
            if (count > 0) {
                if (codesCanned.isEmpty()) codesCanned = kDefaultFaultCodesReply;
                qint16 asked = count;
                const QString codesText = getFaultCodes(link_, address, asked, codesCanned);
                if (windowLeft()) return false;
                // One record per device with faults: decimal address, count, codes. Address 0x68
                // with one fault begins "104,1," and the codes follow, themselves separated by
                // commas.
                found.append(QString::number(address) + QLatin1Char(',') + QString::number(count) +
                             QLatin1Char(',') + codesText);
                codes = codesText.split(QLatin1Char(','));
            }
            append(faultLine(count, codes) + kCrLf + kCrLf);
        }
        append(kDashes + kCrLf + AddFaultCodeSummaryInfo(found) + kDashes + kCrLf + AddFaultCodeDetailledInfo(found) +
               kDashes + kCrLf + AddNoContactInfo(devices, noContact));
        return true;
    }

    void serviceInformation() {
        const ServiceInfo info = getServiceInfoFmIKE(link_);
        // An empty VIN is taken as no service information at all, and the notice then replaces the
        // whole text.
        if (info.VIN.isEmpty()) append(LoadResString(1228) + kCrLf);
        else {
            ServiceInfo shown = info;
            shown.VIN = singleLineText(info.VIN);
            append(serviceInfoText(shown, scanNow().date()));
        }
    }

    bool vehicleIdentification() {
        const QList<quint8> devices = scanDevices(qmScanVehicleId, 0, app::BusProtocol);
        QList<bool> noContact(devices.size(), false);
        const qsizetype n = devices.size();
        for (qsizetype i = 0; i < n; ++i) {
            QCoreApplication::processEvents();
            const quint8 address = devices.at(i);
            showProgress(i, n, address);
            append(deviceShortName(address) + QLatin1Char('\t') + deviceLongName(address) + kCrLf);
            const QString vin = getVINfmDevice(link_, address);
            if (vin.isEmpty()) noContact[i] = true;
            append(QStringLiteral("    VIN: ") + (vin.isEmpty() ? LoadResString(1228) : singleLineText(vin)) + kCrLf +
                   kCrLf);
            // Checked after the device's lines are written, so a stop through the progress window
            // keeps the VIN just read; a stop during the last device still ends the run as
            // cancelled.
            if (!goesOn(true)) return false;
        }
        progress_.advance(100, line_);
        append(AddNoContactInfo(devices, noContact));
        return true;
    }

    BusRequester& link_;
    JobProgress& progress_;
    ScanSink& sink_;
    qint16 mode_;
    quint8 device_;
    QString line_;  // the progress's first line
};

}  // namespace

QDateTime scanNow() { return scanClock() ? scanClock()() : QDateTime::currentDateTime(); }

void setScanClock(std::function<QDateTime()> c) { scanClock() = std::move(c); }

void runScan(BusRequester& link, JobProgress& progress, ScanSink& sink, qint16 ScanMode, quint8 device) {
    // Taken outside go() and its try block, so a bus already in use raises to the caller with the
    // sink untouched. It is released only after go() returns, which includes the time its error
    // box is open.
    const BusJob hold = link.beginBusJob();
    Run(link, progress, sink, ScanMode, device).go();
}

}  // namespace qm
