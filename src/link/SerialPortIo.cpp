#include "link/SerialPortIo.h"

#include "frame/core/Language.h"
#include "frame/core/LogSink.h"
#include "frame/core/QmError.h"
#include "platform/PortCatalog.h"

#include <QFile>
#include <QSignalBlocker>
#include <QStringList>

#include <sys/ioctl.h>
#include <unistd.h>

namespace qm {

namespace {
struct ParityLetter {
    QChar letter;
    QSerialPort::Parity parity;
};
constexpr ParityLetter kParities[] = {
    {u'N', QSerialPort::NoParity},   {u'E', QSerialPort::EvenParity}, {u'O', QSerialPort::OddParity},
    {u'M', QSerialPort::MarkParity}, {u'S', QSerialPort::SpaceParity},
};
constexpr qint32 kLowestBaud = 50;
constexpr qint32 kHighestBaud = 4000000;

// Why a device that is there cannot be opened.
constexpr int kTextPortInUse = 3057;
constexpr int kTextPortNotAllowed = 3058;
constexpr int kTextPortRefused = 3059;

QString portSource() { return QStringLiteral("MSComm1"); }

// A device that is there but cannot be opened, named with the system's reason. The port says "permission" both
// for a device this user may not open and for one another program holds (its lock file, or the device opened for
// that program alone): the device's own permissions tell the two apart.
QString cannotOpenText(int number, const QString& path, QSerialPort::SerialPortError error, const QString& reason) {
    int id = kTextPortRefused;
    if (error == QSerialPort::PermissionError)
        id = ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0 ? kTextPortInUse : kTextPortNotAllowed;
    return LoadResString(id)
        .replace(QStringLiteral("%%port"), QStringLiteral("COM%1").arg(number))
        .replace(QStringLiteral("%%device"), path)
        .replace(QStringLiteral("%%reason"), reason);
}

[[noreturn]] void raisePort(qint32 number, const QString& description) {
    throw QmError(number, description, portSource());
}
}  // namespace

std::optional<ComSettings> parseComSettings(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) return std::nullopt;
    ComSettings s;
    bool ok = false;
    const QString baud = parts[0].trimmed();
    const qint64 rate = baud.toLongLong(&ok);
    if (!ok || baud.startsWith(QLatin1Char('+')) || rate < kLowestBaud || rate > kHighestBaud) return std::nullopt;
    s.baudRate = qint32(rate);
    const QString parity = parts[1].trimmed().toUpper();
    if (parity.size() != 1) return std::nullopt;
    const auto* found = std::find_if(std::begin(kParities), std::end(kParities),
                                     [&](const ParityLetter& p) { return p.letter == parity[0]; });
    if (found == std::end(kParities)) return std::nullopt;
    s.parity = found->parity;
    const QString data = parts[2].trimmed();
    if (data.size() != 1 || data[0] < u'5' || data[0] > u'8') return std::nullopt;
    s.dataBits = QSerialPort::DataBits(data[0].unicode() - u'0');
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1")) s.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5")) s.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2")) s.stopBits = QSerialPort::TwoStop;
    else return std::nullopt;
    return s;
}

QString formatComSettings(const ComSettings& s) {
    QChar parity = u'N';
    for (const ParityLetter& p : kParities)
        if (p.parity == s.parity) parity = p.letter;
    const QString stop = s.stopBits == QSerialPort::OneAndHalfStop ? QStringLiteral("1.5")
                         : s.stopBits == QSerialPort::TwoStop      ? QStringLiteral("2")
                                                                   : QStringLiteral("1");
    return QStringLiteral("%1,%2,%3,%4").arg(s.baudRate).arg(parity).arg(int(s.dataBits)).arg(stop);
}

namespace {

class QtSerialPortIo final : public SerialPortIo {
public:
    QtSerialPortIo() {
        connect(&port_, &QSerialPort::readyRead, this, [this] { emit commEvent(comev::Receive); });
        connect(&port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
            if (!port_.isOpen()) return;
            if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError) {
                // Reported by the next read, so the receive path shows it once.
                const bool first = readFailure_.isEmpty();
                readFailure_ = port_.errorString();
                port_.clearError();
                // A failing device (unplugged, hung up) fails again at once: closed, it stops raising events.
                port_.close();
                if (first) emit commEvent(comev::Receive);
            }
        });
    }
    ~QtSerialPortIo() override { port_.close(); }

    int commPort() const override { return number_; }
    void setCommPort(int number) override {
        if (number < 1 || number > 255) raisePort(comerr::InvalidPortNumber, QStringLiteral("Invalid port number"));
        if (port_.isOpen()) raisePort(comerr::PortAlreadyOpen, QStringLiteral("Port already open"));
        number_ = number;
    }
    QString settings() const override { return formatComSettings(settings_); }
    void setSettings(const QString& text) override {
        const auto parsed = parseComSettings(text);
        if (!parsed) raiseError(err::InvalidPropertyValue, {}, portSource());
        settings_ = *parsed;
        applySettings();
    }
    bool isOpen() const override { return port_.isOpen(); }
    void open() override {
        if (port_.isOpen()) raisePort(comerr::PortAlreadyOpen, QStringLiteral("Port already open"));
        const QString path = comDevicePath(number_);
        if (path.isEmpty()) raisePort(comerr::InvalidPortNumber, QStringLiteral("Invalid port number"));
        port_.setPortName(path);
        port_.setFlowControl(QSerialPort::NoFlowControl);
        applySettings();
        readFailure_.clear();
        if (!port_.open(QIODevice::ReadWrite)) {
            const QString why = port_.errorString();
            const auto error = port_.error();
            port_.clearError();
            if (error == QSerialPort::DeviceNotFoundError)
                raisePort(comerr::InvalidPortNumber, QStringLiteral("Cannot open %1: %2").arg(path, why));
            raisePort(comerr::PortAlreadyOpen, cannotOpenText(number_, path, error, why));
        }
        setRts(rts_);
    }
    void close() override {
        if (port_.isOpen()) port_.close();
        readFailure_.clear();
    }
    void setRts(bool on) override {
        rts_ = on;
        if (!port_.isOpen()) return;
        if (!port_.setRequestToSend(on)) {
            WriteLogFile(QStringLiteral("! COM%1: the RTS line cannot be set on this device (%2)")
                             .arg(number_)
                             .arg(port_.errorString()));
            port_.clearError();
        }
    }
    QByteArray readAll() override {
        if (!readFailure_.isEmpty()) {
            const QString why = readFailure_;
            readFailure_.clear();
            raisePort(comerr::ReadFailed, QStringLiteral("Error reading from the port: %1").arg(why));
        }
        if (!port_.isOpen()) return {};
        return port_.read(kReadChunk);
    }
    void write(const QByteArray& bytes) override {
        if (!port_.isOpen())
            raisePort(comerr::PortNotOpen, QStringLiteral("Operation valid only when the port is open"));
        if (port_.write(bytes) != bytes.size() || (!port_.flush() && port_.error() != QSerialPort::NoError)) {
            const QString why = port_.errorString();
            port_.clearError();
            raisePort(comerr::WriteFailed, QStringLiteral("Error writing to the port: %1").arg(why));
        }
    }
    qint64 bytesAvailable() const override {
        return port_.isOpen() ? port_.bytesAvailable() + systemBytes() : 0;
    }
    bool takeInHeld(int milliseconds) override {
        if (!port_.isOpen()) return false;
        const qint64 before = port_.bytesAvailable();
        // Through the port, so its buffer keeps the order; a read that fails closes it as an event's would. The
        // caller reads what comes in: no event is raised for it.
        const QSignalBlocker noEvent(this);
        port_.waitForReadyRead(milliseconds);
        if (port_.isOpen() && port_.error() == QSerialPort::TimeoutError) port_.clearError();
        return port_.bytesAvailable() > before;
    }

private:
    // What the system holds for the port and the port object has not read in yet. Only the port's own event reads
    // it: a read of the descriptor behind the port's back would leave that event finding nothing, which the port
    // takes for a failed device.
    qint64 systemBytes() const {
        int waiting = 0;
        const auto handle = port_.handle();
        if (!port_.isOpen() || handle < 0 || ::ioctl(handle, FIONREAD, &waiting) != 0) return 0;
        return waiting;
    }

    void applySettings() {
        port_.setBaudRate(settings_.baudRate);
        port_.setParity(settings_.parity);
        port_.setDataBits(settings_.dataBits);
        port_.setStopBits(settings_.stopBits);
        port_.clearError();
    }

    QSerialPort port_;
    int number_ = 1;
    ComSettings settings_;
    bool rts_ = true;
    QString readFailure_;
};

}  // namespace

std::unique_ptr<SerialPortIo> makeQtSerialPort() { return std::make_unique<QtSerialPortIo>(); }

}  // namespace qm
