// The serial port and the COM list: opening a port, scanning COM1 to COM16, devices plugged in and removed, and a
// device that goes away from under the open port.
#include "link/LinkEngine.h"

#include "frame/core/Rounding.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/LogSink.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "frame/core/StartupLog.h"
#include "link/LinkState.h"
#include "platform/PortCatalog.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>
#include <utility>

namespace qm {

namespace {
constexpr int kHighestComPort = 16;
static_assert(keys::ComPort.maximum == kHighestComPort);

QString comName(int number) { return QStringLiteral("COM%1").arg(number); }

// The notice that no serial device is there: it goes once a port opens.
const QString kNoDeviceNotice = QStringLiteral("link/no-serial-device");
// The notice that a first start opened a port built into the computer: it goes once a port is opened after it.
const QString kBuiltInPortNotice = QStringLiteral("link/built-in-port");
// The notice that a closing start of this program holds the port: it goes once the port is opened or another chosen.
const QString kClosingHolderNotice = QStringLiteral("link/closing-holder");
// Its text: what the closing start does (finishing a coding there, or holding the port while it closes), a semicolon,
// which a language text cannot hold, and what follows.
constexpr int kTextFinishingCoding = 3046;
constexpr int kTextClosingHolds = 3047;
constexpr int kTextOpensOnceClosed = 3048;

// Runs a step of a port's probing, its errors ignored as a scan ignores them.
template <class Step>
void ignoringPortErrors(Step&& step) {
    try {
        std::forward<Step>(step)();
    } catch (const QmError&) {
    }
}

// The port number of a device named "COM<n>" (any case); 0 for any other device.
int comNumberOf(int deviceType, const QString& deviceName) {
    constexpr int kPortDevice = 3;
    if (deviceType != kPortDevice || !deviceName.toUpper().startsWith(QLatin1String("COM"))) return 0;
    return clampedWhole<int>(ValLeadingNumber(QStringView(deviceName).mid(3)));
}
}  // namespace

void LinkEngine::selectComEntry(int index) {
    shell_.setComSelectedIndex(index);
    Cbo_COM_Click();
}

void LinkEngine::Cbo_COM_Click(bool byUser) {
    if (shell_.IsLoading() || PreventCbo_COM_ClickEvent) return;
    const int number = shell_.selectedComValue();
    if (number <= 0) {
        shell_.setWaitCursor(true);
        scanComPorts();
        shell_.setWaitCursor(false);
        // Only the scan entry is left: nothing was found, and the user who asked is told so.
        if (byUser && shell_.comCount() <= 1) tellNoSerialDevice(LoadResString(3056), scanEntryCaption());
    } else {
        setComPort(number);
    }
}

void LinkEngine::tellNoSerialDevice(const QString& text, const QString& title) {
    ShowInfoNotice(shell_.shellWidget(), kNoDeviceNotice, text, title);
}

void LinkEngine::setComPort(int ComPortNumber) {
    const auto usable = [](const QString& text) { return parseComSettings(text).has_value(); };
    openComPort(ComPortNumber, keys::ComSettings.read(usable), false);
}

void LinkEngine::Txt_ComSettings_Enter() {
    const int number = shell_.selectedComValue();
    if (shell_.IsLoading() || PreventCbo_COM_ClickEvent) return;
    if (number <= 0) {
        Cbo_COM_Click();
        return;
    }
    openComPort(number, shell_.comSettingsText(), true);
}

// Configures and opens the port with `settingsText`; failures end in the error box and leave the port closed.
// With `keepSettings` the text the port accepted is stored as "ComSettings".
void LinkEngine::openComPort(int ComPortNumber, const QString& settingsText, bool keepSettings) {
    stopAwaitingClosingHolder();
    try {
        WriteLogFile(QStringLiteral("! Setting COM port parameters for ") + comName(ComPortNumber));
        WriteStartupLog(QStringLiteral("Setting COM port parameters for ") + comName(ComPortNumber));
        if (port_->isOpen()) port_->close();
        port_->setCommPort(ComPortNumber);
        port_->setRts(true);
        shell_.setComSettingsText(settingsText);
        port_->setSettings(settingsText);
        const QString accepted = port_->settings();
        shell_.setComSettingsText(accepted);
        WriteStartupLog(QStringLiteral("COM port parameters set to ") + comName(ComPortNumber) +
                        QStringLiteral("  ") + accepted);
        port_->open();
        shell_.setComPortText(comName(ComPortNumber), {});  // a port that opened is named beside the gauge as is
        WriteLogFile(QStringLiteral("! ") + comName(ComPortNumber) + QStringLiteral(" opened"));
        CloseNotice(kNoDeviceNotice);  // no longer true
        CloseNotice(kBuiltInPortNotice);
        heldPorts_.remove(ComPortNumber);
        if (keepSettings) SaveSetting(keys::ComSettings.key(), accepted);
        if (lostPort_ > 0) {
            lostPort_ = 0;
            lostDevice_.clear();
            status_->showBusIdle();
        }
    } catch (const QmError& e) {
        // A closing start of this program holds the device (it finishes a coding there, say): the port opens once
        // that start has gone, and meanwhile a notice that needs no answer says so. The user is not sent to end it:
        // that could cut a coding short.
        if (e.number() == comerr::PortAlreadyOpen) {
            if (const std::optional<QString> told = awaitClosingHolder(ComPortNumber)) {
                ShowInfoNotice(shell_.shellWidget(), kClosingHolderNotice, *told, app::AppTitle);
                return;
            }
        }
        const QString port = LoadResString(10007).replace(QStringLiteral("%%"), QString::number(port_->commPort()));
        const QmError shown(e.number(), port + QStringLiteral(" - ") + e.description(), e.source(), e.helpRef());
        shell_.setComPortText({}, {});
        // A settings text the port refuses (typed into the settings box), a port that is gone or in use: met in
        // normal use, so no error report is offered.
        const bool conditionOfUse = e.number() == err::InvalidPropertyValue || e.number() == comerr::InvalidPortNumber ||
                                    e.number() == comerr::PortAlreadyOpen;
        ShowErrorMsg(shell_.shellWidget(), shown, QString(), {}, {}, conditionOfUse);
        try {
            if (port_->isOpen()) port_->close();
        } catch (const QmError&) {
        }
    }
}

void LinkEngine::scanComPorts() {
    const SerialDeviceListSnapshot oneDeviceList;  // listing the devices costs more than probing a port
    stopAwaitingClosingHolder();  // the port the scan opens is chosen afresh
    const int previous = port_->commPort();
    WriteStartupLog(QStringLiteral("COM port scan started, current Com Port = ") + QString::number(previous));
    const QString scanCaption = scanEntryCaption();
    ignoringPortErrors([&] {
        if (port_->isOpen()) port_->close();
    });
    shell_.setComPortText({}, {});
    shell_.comClear();
    heldPorts_.clear();
    WriteStartupLog(QStringLiteral("All COM port entries cleared"));
    WriteStartupLog(QStringLiteral("Detecting all 16 COM ports..."));
    for (int n = 1; n <= kHighestComPort; ++n) {
        const QString status = QStringLiteral("Detecting COM%1").arg(n) + QChar(0x2026);
        WriteStartupLog(status);
        shell_.setPanelText(panel::State, status);
        QCoreApplication::processEvents();
        const PortProbe found = probeComPort(n);
        // A device that is there but cannot be opened now (another program holds it, this user may not open it)
        // stays listed: choosing it tries again and says why it fails.
        if (found == PortProbe::Held)
            WriteStartupLog(comName(n) + QStringLiteral(" found, but it cannot be opened: ") + heldPorts_.value(n));
        else if (found == PortProbe::Opens)
            WriteStartupLog(comName(n) + QStringLiteral(" found."));
        if (found != PortProbe::Absent) shell_.comInsert(shell_.comCount(), comName(n), n);
    }
    shell_.comInsert(shell_.comCount(), scanCaption, 0);
    WriteStartupLog(QStringLiteral("COM port check done."));
    bool reopened = false;
    ignoringPortErrors([&] {
        port_->setCommPort(previous);
        port_->open();
        reopened = port_->isOpen();
    });
    if (reopened) {
        const int match = comIndexOf(previous);
        if (match >= 0) {
            WriteStartupLog(QStringLiteral("Reset COM port to ") + QString::number(previous));
            selectComEntry(match);
        } else {
            shell_.setComSelectedIndex(-1);
        }
    } else {
        const int first = comIndexToOpen();
        WriteStartupLog(QStringLiteral("Couldn't reopen last COM port, reset to first in list: ") +
                        shell_.comCaption(first));
        if (shell_.comCount() == 1) {
            PreventCbo_COM_ClickEvent = true;
            selectComEntry(first);
            PreventCbo_COM_ClickEvent = false;
        } else {
            selectComEntry(first);
        }
    }
    ignoringPortErrors([&] { StatusReady(); });
    WriteStartupLog(QStringLiteral("COM port scan done."));
}

int LinkEngine::firstComIndexWhere(const std::function<bool(int)>& fits, bool openedOnly) const {
    for (int i = 0; i < shell_.comCount(); ++i) {
        const int number = shell_.comItemValue(i);
        if (number > 0 && !(openedOnly && heldPorts_.contains(number)) && (!fits || fits(number))) return i;
    }
    return -1;
}

int LinkEngine::comIndexToOpen() const { return std::max(firstComIndexWhere({}, true), 0); }

LinkEngine::PortProbe LinkEngine::probeComPort(int number) {
    heldPorts_.remove(number);
    try {
        port_->setCommPort(number);
        port_->open();
    } catch (const QmError& e) {
        if (e.number() != comerr::PortAlreadyOpen) return PortProbe::Absent;
        heldPorts_.insert(number, e.description());
        return PortProbe::Held;
    }
    if (!port_->isOpen()) return PortProbe::Absent;
    ignoringPortErrors([&] { port_->close(); });
    return PortProbe::Opens;
}

void LinkEngine::recheckListedPorts(int passOver) {
    const SerialDeviceListSnapshot oneDeviceList;
    const int current = port_->commPort();
    ignoringPortErrors([&] {
        if (port_->isOpen()) port_->close();
    });
    for (int i = 0; i < shell_.comCount();) {
        const int number = shell_.comItemValue(i);
        if (number > 0 && number != passOver && probeComPort(number) == PortProbe::Absent) {
            shell_.comRemove(i);  // the device is no longer there: a scan would not list it
            continue;
        }
        ++i;
    }
    ignoringPortErrors([&] { port_->setCommPort(current); });
}

QString LinkEngine::scanEntryCaption() const {
    for (int i = 0; i < shell_.comCount(); ++i)
        if (shell_.comItemValue(i) == 0) return shell_.comCaption(i);
    return LoadResString(1022);
}

void LinkEngine::addComPort(int portNumber) {
    for (int i = 0; i < shell_.comCount(); ++i) {
        const int value = shell_.comItemValue(i);
        if (value <= 0 || value > portNumber) {
            shell_.comInsert(i, comName(portNumber), portNumber);
            return;
        }
    }
}

void LinkEngine::removeComPort(int ComPortNumber) {
    heldPorts_.remove(ComPortNumber);
    for (int i = shell_.comCount() - 2; i >= 0; --i)
        if (shell_.comItemValue(i) == ComPortNumber) shell_.comRemove(i);
}

void LinkEngine::setIntialComPort() {
    chain(u"setIntialComPort", [&] {
        const int saved = int(keys::ComPort.read());
        if (const int index = saved != 0 ? comIndexOf(saved) : -1; index >= 0) {
            selectComEntry(index);
            return;
        }
        // No port listed: the scan that filled the list has just run and found none.
        if (shell_.comCount() <= 1) {
            PreventCbo_COM_ClickEvent = true;
            shell_.setComSelectedIndex(0);
            PreventCbo_COM_ClickEvent = false;
            return;
        }
        // No stored port: the bus interface is a USB serial adapter, taken over a port built into the computer
        // (one another program holds is named, so that the user frees it).
        const auto adapter = [](int number) { return isSerialAdapter(comDevicePath(number)); };
        int index = firstComIndexWhere(adapter, true);
        if (index < 0) index = firstComIndexWhere(adapter, false);
        if (index < 0) index = comIndexToOpen();
        selectComEntry(index);
        // A built-in port is opened without a word only when the user chose it. The word needs no answer: a
        // notice, beneath which the start goes on.
        const int number = shell_.comItemValue(index);
        const QString device = comDevicePath(number);
        if (saved == 0 && port_->isOpen() && isBuiltInSerialPort(device))
            ShowInfoNotice(
                shell_.shellWidget(), kBuiltInPortNotice,
                LoadResString(3055).replace(QStringLiteral("%%"), comName(number)).replace(QStringLiteral("##"), device),
                app::AppTitle);
    });
}

void LinkEngine::onDeviceArrival(int deviceType, const QString& deviceName) {
    const int number = comNumberOf(deviceType, deviceName);
    if (number <= 0) return;
    // The device that went away from under the open port is back: it is the one the user works with.
    if (number == lostPort_ && !port_->isOpen() && comDevicePath(number) == lostDevice_) {
        addComPortOnce(number);
        if (const int index = comIndexOf(number); index >= 0) {
            selectComEntry(index);
            return;
        }
    }
    const QString message =
        LoadResString(3051).replace(QStringLiteral("%%"), deviceName).replace(QStringLiteral("##"), comDevicePath(number));
    const QString title = LoadResString(3050);
    if (number > kHighestComPort) {
        MsgBoxApi(shell_.shellWidget(), message + QStringLiteral("\r\n\r\n") + LoadResString(3053), box::OkOnly,
                  title);
        return;
    }
    addComPortOnce(number);
    const BoxResult answer = MsgBoxApi(shell_.shellWidget(), message + QLatin1Char(' ') + LoadResString(3052),
                                       box::YesNo | box::Question, title);
    if (answer != ResultYes) return;
    if (const int index = comIndexOf(number); index >= 0) selectComEntry(index);
}

int LinkEngine::comIndexOf(int portNumber) const {
    for (int i = 0; i < shell_.comCount(); ++i)
        if (shell_.comItemValue(i) == portNumber) return i;
    return -1;
}

void LinkEngine::addComPortOnce(int portNumber) {
    if (comIndexOf(portNumber) < 0) addComPort(portNumber);
}

void LinkEngine::onDeviceRemoval(int deviceType, const QString& deviceName) {
    const int number = comNumberOf(deviceType, deviceName);
    if (number <= 0) return;
    // The device under the open port vanished before a read or write noticed.
    if (port_->isOpen() && port_->commPort() == number) {
        if (const QString gone = notePortLost(); !gone.isEmpty())
            ShowErrorMsg(shell_.shellWidget(), portGoneError(gone), QString(), u"SysInfo1_DeviceRemoval");
    }
    const int selected = shell_.comSelectedIndex();
    const bool wasSelected = selected >= 0 && shell_.comItemValue(selected) == number;
    removeComPort(number);
    if (wasSelected || shell_.comSelectedIndex() < 0) {
        // Whether a port opens is asked of each anew: another program may have taken one or let one go since.
        recheckListedPorts(0);
        selectComEntry(comIndexToOpen());
    }
}

// ---- A device that went away ----

QString LinkEngine::notePortLost() {
    const int number = port_->commPort();
    ignoringPortErrors([&] {
        if (port_->isOpen()) port_->close();
    });
    if (lostPort_ == number) return {};
    lostPort_ = number;
    lostDevice_ = comDevicePath(number);
    const QString lost = comName(number);
    QString told = LoadResString(3054, 1).replace(QStringLiteral("%%"), lost);
    // Each listed port is tried anew, as a scan tries it: a device another program took since the list was made
    // is passed over as one it held then.
    recheckListedPorts(number);
    const auto another = [number](int listed) { return listed != number; };
    if (const int index = firstComIndexWhere(another, true); index >= 0) selectComEntry(index);
    if (port_->isOpen()) {
        // Opening it forgot the lost port: its device, when back, is offered as any other.
        return told + QLatin1Char(' ') +
               LoadResString(3054, 2).replace(QStringLiteral("##"), comName(port_->commPort()));
    }
    showPortGone();
    told += QLatin1Char(' ') + LoadResString(3054, 3).replace(QStringLiteral("%%"), lost);
    // A device another program holds is named in this box, the only one, and chosen in the list without being
    // tried again: that would only say the same once more.
    const auto held = [&](int listed) { return another(listed) && heldPorts_.contains(listed); };
    if (const int index = firstComIndexWhere(held, false); index >= 0) {
        // One a closing start of this program holds opens once that start has gone.
        const int number = shell_.comItemValue(index);
        const QString why = awaitClosingHolder(number).value_or(heldPorts_.value(number));
        told += QLatin1Char(' ') + LoadResString(3054, 4) + QLatin1Char(' ') + why;
        shell_.setComSelectedIndex(index);
    }
    return told;
}

QmError LinkEngine::portGoneError(const QString& text) {
    return QmError(err::errComPortClosed, text, QStringLiteral("MSComm1"));
}

void LinkEngine::showPortGone() {
    if (lostPort_ <= 0 || port_->isOpen()) return;
    shell_.setPanelText(panel::BusState, LoadResString(1010) + QStringLiteral(": ") +
                                             LoadResString(1023).replace(QStringLiteral("%%"), comName(lostPort_)));
}

void LinkEngine::requireOpenPort() const {
    if (app::SimulationMode || port_->isOpen()) return;
    // The port waits for a closing start of this program: said as its notice says it, not as no port chosen.
    if (closingHolder_) throw QmError(err::errComPortClosed, closingHolderTold_, QStringLiteral("MSComm1"));
    throw QmError(err::errComPortClosed,
                  LoadResString(10024, 1) + QStringLiteral("\r\n\r\n") + LoadResString(10024, 2),
                  QStringLiteral("MSComm1"));
}

bool LinkEngine::writeToPort(const QByteArray& frame) {
    try {
        port_->write(frame);
        if (afterWrite_) afterWrite_(frame);
        return true;
    } catch (const QmError& e) {
        if (e.number() != comerr::WriteFailed) throw;
        const QString gone = notePortLost();
        if (gone.isEmpty()) return false;  // reported already
        throw portGoneError(gone);
    }
}

// ---- A device that a closing start of this program holds ----

QString LinkEngine::openDevice() const { return port_->isOpen() ? comDevicePath(port_->commPort()) : QString(); }

std::optional<QString> LinkEngine::awaitClosingHolder(int number) {
    const QString device = comDevicePath(number);
    if (!closingInstances_ || device.isEmpty()) return std::nullopt;
    std::optional<ClosingInstances::Holder> holder =
        closingInstances_->holderOf(device, [this, number] { closingHolderGone(number); });
    if (!holder || !holder->watch) return std::nullopt;
    closingHolder_ = std::move(holder->watch);
    QString told = LoadResString(holder->finishingCoding ? kTextFinishingCoding : kTextClosingHolds) +
                   QStringLiteral("; ") + LoadResString(kTextOpensOnceClosed);
    closingHolderTold_ = told.replace(QStringLiteral("%%port"), comName(number));
    // The toolbar names the port as one that opens later, its tip in the notice's words.
    shell_.setComPortText(comName(number) + QChar(0x2026), closingHolderTold_);
    return closingHolderTold_;
}

void LinkEngine::closingHolderGone(int number) {
    // Called by the watch's own signal: it goes once that has returned.
    if (QObject* watch = closingHolder_.release()) watch->deleteLater();
    noLongerAwaitingClosingHolder();
    // Unless the user has chosen another port meanwhile, or this program is closing too.
    if (shutDown_ || port_->isOpen() || shell_.selectedComValue() != number) return;
    setComPort(number);
}

void LinkEngine::stopAwaitingClosingHolder() {
    if (!closingHolder_) return;
    closingHolder_.reset();
    noLongerAwaitingClosingHolder();
}

void LinkEngine::noLongerAwaitingClosingHolder() {
    CloseNotice(kClosingHolderNotice);
    closingHolderTold_.clear();
    shell_.setComPortText({}, {});
}

}  // namespace qm
