#pragma once
// The diagnostic questions to single devices: identity, fault memory and codes, clearing faults, I/O status,
// manufacturer data, VIN, service information, navigation screen mode, system parameters and battery voltage.
// Each builds its request from the request table, asks the link through BusRequester and reads the reply. Every
// request carries a canned reply that simulation mode delivers instead of a device.
#include "bus/BusRequester.h"
#include "bus/Identity.h"

#include <QByteArray>
#include <QString>

namespace qm {

// A request the device must answer with its acknowledgement, sent back to the tester.
BusRequest acknowledgedRequest(quint8 receiver, const QByteArray& data, const QString& cannedReply);

// A read of `length` bytes of the GT's coding data from `offset`: the GT answers with those bytes after its status
// byte, so a reply of another length is not this one's.
BusRequest gtCodingReadRequest(quint16 offset, int length, const QString& cannedReply);

// The shapes of the shared requests' replies, for requests built elsewhere that ask the same: the data lengths
// of an identity reply that DecodeIdentity reads (of any device, or of the device at `address`, which may give
// only one form), and those of the I/O status the status readouts decode (empty for a device whose status is
// shown as it comes).
QList<ReplyDataLength> identityReplyDataLengths();
QList<ReplyDataLength> identityReplyDataLengths(quint8 address);
QList<ReplyDataLength> ioStatusReplyDataLengths(quint8 address);
// The GT's screen and output mode text: a fixed field, the text padded with zero bytes.
inline constexpr int kScreenModeTextLength = 9;
// The manufacturer data: a letter and four bytes of digits.
inline constexpr int kMfrDataLength = 5;

// The vehicle data as the light module gives it to the instrument cluster.
struct ServiceInfo {
    QString VIN;
    qint32 TotalDistance = 0;
    qint32 Field3 = 0;
    qint32 Field4 = 0;
    qint32 FuelSinceService = 0;
    qint32 DaysSinceService = 0;

    bool operator==(const ServiceInfo&) const = default;
};

// The identity of a device, decoded from its reply (the empty identity when none came).
DeviceIdentity getIdentity(BusRequester& link, quint8 address, const QString& testRxMsg = {});
// The identity reply of a device (I/K form), or empty; DecodeIdentity turns it into the identity record.
QByteArray requestIdentity(BusRequester& link, quint8 address, const QString& testRxMsg = {});
// Number of stored faults, or -1 no reply, -2 busy, -3 not acknowledged, -4 other status (or no count).
qint16 getFaultMemory(BusRequester& link, quint8 address, const QString& testRxMsg = {});
// "0x031F,0x010C", or "-1" to "-4" as getFaultMemory. `count` is set to 1 when it is 0.
QString getFaultCodes(BusRequester& link, quint8 address, qint16& count, const QString& testRxMsg = {});
// The reply's status byte; no reply or a short one raises (CheckResponse).
quint8 clearStoredFaultCodes(BusRequester& link, quint8 address, const QString& testRxMsg = {});
QByteArray getIOStatus(BusRequester& link, quint8 address, const QString& testRxMsg = {});
QByteArray getMfrData(BusRequester& link, quint8 address, const QString& testRxMsg = {});
QString getRadioSerialNumber(BusRequester& link, const QString& testRxMsg = {}, bool skipCheck = false);
// The last seven VIN characters from the GT (0x7F), the cluster's view of the light module (0x80) or the light
// module itself (0xD0); any other address gives an empty text without a request.
QString getVINfmDevice(BusRequester& link, quint8 address);
QString vinFromVehicleData(const QByteArray& reply);
ServiceInfo getServiceInfoFmIKE(BusRequester& link);
QString getNaviScreenMode(BusRequester& link);
QString getSystemParameters(BusRequester& link, quint16 parameter, const QString& testRxMsg = {});
// Millivolts, or -1 navigation computer not seen, -2 no reply, -3 busy, -4 not acknowledged, -5 other status.
qint16 getBatteryVoltage(BusRequester& link, const QString& testRxMsg = {});

}  // namespace qm
