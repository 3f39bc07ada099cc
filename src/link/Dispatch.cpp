// The dispatch of received frames: devices heard, the GPS date and time, then the frame listeners.
#include "link/LinkEngine.h"
#include "link/LinkState.h"

#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/LogSink.h"

#include <QCoreApplication>
#include <QDateTime>

#include <optional>

namespace qm {

namespace {
constexpr quint8 kGpsDateTime = 0x1F;
constexpr int kAsciiGpsLength = 20;

// Two characters of decimal digits, or -1.
int decimalDigits(const QByteArray& frame, int first, int count) {
    if (first < 1 || first + count - 1 > frame.size()) return -1;
    int value = 0;
    for (int k = 0; k < count; ++k) {
        const char c = frame[first - 1 + k];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A BCD byte read as its two hex digits ("13" for 0x13), or -1 when they are no decimal number.
int bcdByte(const QByteArray& frame, int pos) {
    if (pos < 1 || pos > frame.size()) return -1;
    const quint8 b = quint8(frame[pos - 1]);
    if ((b >> 4) > 9 || (b & 0x0F) > 9) return -1;
    return (b >> 4) * 10 + (b & 0x0F);
}

// The date and time a GPS frame carries, or nothing when its fields do not form one.
std::optional<QDateTime> gpsDateTimeOf(const QByteArray& frame) {
    int hours, minutes, day, month, year;
    if (frame.size() >= kAsciiGpsLength) {
        hours = decimalDigits(frame, 6, 2);
        minutes = decimalDigits(frame, 8, 2);
        day = decimalDigits(frame, 12, 2);
        month = decimalDigits(frame, 14, 2);
        year = decimalDigits(frame, 16, 4);
    } else {
        hours = bcdByte(frame, 6);
        minutes = bcdByte(frame, 7);
        day = bcdByte(frame, 8);
        month = bcdByte(frame, 10);
        const int century = bcdByte(frame, 11), years = bcdByte(frame, 12);
        year = century < 0 || years < 0 ? -1 : century * 100 + years;
    }
    const QTime time(hours, minutes);
    const QDate date(year, month, day);
    if (hours < 0 || minutes < 0 || day < 0 || month < 0 || year < 0 || !time.isValid() || !date.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}
}  // namespace

void LinkEngine::parseMsg(const QByteArray& DatagramMsg) {
    if (DatagramMsg.isEmpty()) return;
    QByteArray frame;
    const auto withFrame = [&] { return HexMsgSuffix(frame.isEmpty() ? DatagramMsg : frame); };
    chain(u"parseMsg", withFrame, [&] {
        frame = convertFrameForm(DatagramMsg, FormIK);
        if (frame.size() < 4) return;  // no I/K form (cannot happen for a cut frame)
        // Read through at(): the non-const operator[] would copy the bytes shared with the received frame.
        const quint8 sender = quint8(frame.at(0));
        const quint8 receiver = quint8(frame.at(2));
        const quint8 command = quint8(frame.at(3));
        app::SeenDevices[sender] = true;

        if (sender == dev::kNavComputer && receiver == dev::kCluster && command == kGpsDateTime) {
            if (const auto gps = gpsDateTimeOf(frame)) {
                app::GpsDateTime = *gps;
                app::GpsDateTimeReceived = QDateTime::currentDateTime();
            } else {
                WriteLogFile(QStringLiteral("! WARNING: GPS date and time not valid, ignored: [") +
                             BytesToHex(frame) + QLatin1Char(']'));
            }
        }

        if (closing_ || listeners_.isEmpty()) return;
        ReceivedFrame received;
        received.ik = frame;
        received.received = DatagramMsg;
        received.time = TimestampMs();
        listeners_.deliver(FrameStage::Dispatched, received);
    });
}

void LinkEngine::clearDevicesSeen() { app::SeenDevices.fill(false); }

bool LinkEngine::deviceSeen(quint8 address) const { return app::SeenDevices[address]; }

bool LinkEngine::simulationMode() const { return app::SimulationMode; }

}  // namespace qm
