#pragma once
// The serial port behind the link (`MSComm1`): a small interface, so tests can stand in for the port, and its
// QSerialPort implementation that reaches COM1 to COM16 through the port catalogue.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtSerialPort/QSerialPort>

#include <memory>
#include <optional>

namespace qm {

// Error numbers of the port.
namespace comerr {
constexpr qint32 InvalidPortNumber = 8002;  // no device for that number
constexpr qint32 PortAlreadyOpen = 8005;    // in use by another program, or no permission
constexpr qint32 PortNotOpen = 8018;        // read or write on a closed port
constexpr qint32 ReadFailed = 8021;
constexpr qint32 WriteFailed = 8022;
}  // namespace comerr

// Event codes of the port's event handler.
namespace comev {
constexpr int Receive = 2;
constexpr int CtsChange = 3;
constexpr int DsrChange = 4;
constexpr int CdChange = 5;
constexpr int Ring = 6;
}  // namespace comev

// Baud rate, parity, data bits and stop bits, as the settings text "9600,E,8,1" gives them.
struct ComSettings {
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::EvenParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    bool operator==(const ComSettings&) const = default;
};

// Strict reading of a settings text: a whole baud rate from 50 to 4000000; parity N, E, O, M or S; 5 to 8 data
// bits; 1, 1.5 or 2 stop bits; blanks around the parts are allowed, parity letters in either case.
std::optional<ComSettings> parseComSettings(const QString& text);
// "9600,E,8,1".
QString formatComSettings(const ComSettings& settings);

class SerialPortIo : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `CommPort`: the port number (1 to 16 for use; any number the catalogue can map).
    virtual int commPort() const = 0;
    virtual void setCommPort(int number) = 0;
    // `Settings`: a bad text raises 380 and leaves the settings as they were.
    virtual QString settings() const = 0;
    virtual void setSettings(const QString& text) = 0;
    virtual bool isOpen() const = 0;
    // Opens with the settings and RTS already given. A device that is not there raises InvalidPortNumber; one that
    // is there but cannot be opened (held by another program, not allowed to this user) raises PortAlreadyOpen,
    // its description naming the device and the system's reason.
    virtual void open() = 0;
    virtual void close() = 0;
    // RTS line; a port that cannot set it (a pseudo-terminal) logs and goes on.
    virtual void setRts(bool on) = 0;
    // The bytes the port has read in, in the order they came, at most kReadChunk at a time: a backlog is taken in
    // turns. A closed port gives nothing. A failed read raises comerr::ReadFailed once, and the port is closed
    // then: a device that fails keeps failing.
    virtual QByteArray readAll() = 0;
    // Raises comerr::PortNotOpen on a closed port and comerr::WriteFailed when the write fails.
    virtual void write(const QByteArray& bytes) = 0;
    // Every byte waiting to be read: those the port has read in and those the system still holds for it, which
    // the port's next event brings in.
    virtual qint64 bytesAvailable() const = 0;
    // Takes in what the system holds for the port, waiting at most `milliseconds` for the first of it, so that
    // readAll gives it; true when bytes came in. Only the exit uses it: bytes taken in here may leave the port's
    // next event with nothing to read, which the port takes for a failed device. A stand-in whose readAll gives
    // every waiting byte has nothing to take in.
    virtual bool takeInHeld(int milliseconds) {
        Q_UNUSED(milliseconds);
        return false;
    }

    // The most one read takes.
    static constexpr qint64 kReadChunk = 16 * 1024;

signals:
    // The port's event: comev::Receive when bytes (or a read failure) wait.
    void commEvent(int code);
};

// The real port.
std::unique_ptr<SerialPortIo> makeQtSerialPort();

}  // namespace qm
