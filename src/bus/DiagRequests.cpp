/*
 * Sends diagnostic and status requests to devices on the bus and turns their replies into numbers,
 * text or structures. A constant table holds the request, a canned reply for simulation and the
 * trace texts of each query; ask copies an entry, fits it to the device and canned reply at hand,
 * and sends it through the BusRequester. Replies are whole frames read by 1-based position: byte 4
 * is the status or reply command, the data start at byte 5 and the last byte is the checksum. The
 * sending functions declare their reply ahead of the guarded block, so a failure can be reported
 * with the bytes received.
 */
#include "bus/DiagRequests.h"

#include "bus/DeviceAddresses.h"
#include "bus/DeviceNames.h"
#include "bus/DiagCommands.h"
#include "bus/Frame.h"
#include "bus/Reply.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/LogSink.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"

namespace qm {

// The sender is not set here and stays at BusRequest's default. The canned reply is stored as
// given, so it must already name the right device unless the caller readdresses it.
BusRequest acknowledgedRequest(quint8 receiver, const QByteArray& data, const QString& cannedReply) {
    BusRequest r;
    r.receiver = receiver;
    r.data = data;
    r.replyTo = dev::kTester;
    r.replyCommand = diag::kAcknowledged;
    r.simulatedReply = cannedReply;
    return r;
}

// The offset goes out high byte first and the length as a single byte: offset 0x0004 with length 7
// makes the data 08 00 04 07.
BusRequest gtCodingReadRequest(quint16 offset, int length, const QString& cannedReply) {
    BusRequest r = acknowledgedRequest(dev::kGt, diag::command(diag::kReadCoding, offset >> 8, offset & 0xFF, length),
                                       cannedReply);
    // Five bytes surround the data in a reply: sender, length, receiver, status and checksum.
    // Seven bytes of coding data therefore make a frame of 12.
    r.replyLength = length + 5;
    return r;
}

// Three alternatives: one exact length, one range and one open-ended minimum. A range is written
// as a pair of smallest and largest length.
QList<ReplyDataLength> identityReplyDataLengths() {
    return {ReplyDataLength::exactly(kIdentityShortLength),
            {kIdentityBinaryLengths.first, kIdentityBinaryLengths.second},
            ReplyDataLength::atLeast(kIdentityAsciiMinLength)};
}

QList<ReplyDataLength> identityReplyDataLengths(quint8 address) {
    // The light module gives the binary form: its coding index is a byte.
    if (address == dev::kLightModule) return {{kIdentityBinaryLengths.first, kIdentityBinaryLengths.second}};
    // Any other device may answer in any of the three forms.
    return identityReplyDataLengths();
}

// The lengths count the data bytes only, without the five frame bytes around them. An address not
// named here gets an empty list.
QList<ReplyDataLength> ioStatusReplyDataLengths(quint8 address) {
    // As far as the status readouts decode them.
    switch (address) {
    // The built-in canned reply of the status request just meets this: 34 bytes in all, 29 of them
    // data. The battery voltage reading needs data bytes 13 and 14.
    case dev::kNavComputer: return {ReplyDataLength::atLeast(29)};
    case dev::kEngine: return {ReplyDataLength::atLeast(36)};
    case dev::kRadio: return {ReplyDataLength::atLeast(10)};
    default: return {};
    }
}

namespace {

using dev::kCluster;
using dev::kGt;
using dev::kLightModule;
using dev::kNavComputer;
using dev::kRadio;
using dev::kTester;

// How a canned reply gets the asked device as its sender.
enum class Readdress { Never, BuiltInOnly, Always };

// One query of the table. The entries are shared constants, so whoever needs a variation copies
// the entry or its request and changes the copy.
struct RequestEntry {
    const char16_t* name;
    BusRequest request;  // the built-in canned reply as its simulated reply
    bool toAskedDevice;  // the receiver is the device asked, not the one in `request`
    Readdress readdress;
    const char* traceBefore;  // verbose trace lines, empty for none; a leading "!\n" writes a lone "!" first
    const char* traceAfter;
};

// QByteArray::fromHex skips characters that are not hex digits, so the blanks between the bytes do
// no harm.
QByteArray bytes(const char* hex) { return QByteArray::fromHex(hex); }

// A request of the tester to the device asked; the reply must be sent to the tester.
BusRequest toDevice(const QByteArray& data, const char* cannedReply) {
    // Receiver 0 is a placeholder, so an entry built with this needs toAskedDevice set. No reply
    // command is set either; the status byte is left for the calling function to judge.
    return {.sender = kTester, .receiver = 0, .data = data, .replyTo = kTester,
            .simulatedReply = QString::fromLatin1(cannedReply)};
}

// One the device asked must acknowledge.
BusRequest acknowledged(quint8 receiver, const QByteArray& data, const char* cannedReply) {
    return acknowledgedRequest(receiver, data, QString::fromLatin1(cannedReply));
}

// A request between two devices other than the tester, as the cluster asks the light module.
BusRequest between(quint8 sender, quint8 receiver, const char* data, quint8 replyCommand, const char* cannedReply) {
    // The reply goes back to the device named as sender, not to the tester: command 53 from 0x80
    // to 0xD0 is answered by a 54 frame addressed to 0x80.
    return {.sender = sender, .receiver = receiver, .data = bytes(data), .replyTo = sender,
            .replyCommand = replyCommand, .simulatedReply = QString::fromLatin1(cannedReply)};
}

// A request whose reply's data have these lengths.
BusRequest withDataLengths(BusRequest request, QList<ReplyDataLength> lengths) {
    // The request arrives by value, so the entry under construction gets its own changed copy.
    request.replyDataLengths = std::move(lengths);
    return request;
}

// The request table. The canned replies that carry a VIN carry the one simulated car's, JN03850.
const RequestEntry kIdentity{u"getIdentity",
    withDataLengths(acknowledged(0, diag::command(diag::kReadIdentity),
                                 "3B 22 3F A0 36 39 32 30 31 38 32 31 30 30 38 30 36 31 34 33 31 30 33 30 31 30 38 37 "
                                 "38 38 2E 31 30 30 30 AA"),
                    identityReplyDataLengths()),
    true, Readdress::BuiltInOnly, "!\n! ****Requesting ID...", "! ****ID response: ["};
// Argument 00 asks for the count alone. The canned reply carries it in byte 5, so a simulated
// query gives 2.
const RequestEntry kFaultMemory{u"getFaultMemory",
    toDevice(diag::command(diag::kReadFaults, 0x00), "F0 04 3F A0 02 69"), true, Readdress::Always,
    "!\n! ****Requesting fault memory...", "! ****Fault memory response: ["};
// Argument 01 asks for the codes. In the canned reply byte 5 is the count and the two codes follow
// as 03 1F and 01 0C.
const RequestEntry kFaultCodes{u"getFaultCodes",
    toDevice(diag::command(diag::kReadFaults, 0x01), "F0 08 3F A0 02 03 1F 01 0C 74"), true, Readdress::Always,
    "!\n! ****Requesting fault codes...", "! ****Fault codes response: ["};
// No text before the request, because clearStoredFaultCodes writes a line of its own that contains
// the device name.
const RequestEntry kClearFaults{u"clearStoredFaultCodes", toDevice(diag::command(diag::kClearFaults), "F0 03 3F A0 6C"),
    true, Readdress::Always, "", "! ****Clear fault codes response: ["};
const RequestEntry kIOStatus{u"getIOStatus",
    toDevice(diag::command(diag::kReadIoStatus),
             "7F 20 3F A0 00 00 00 00 00 00 09 8D 00 13 D4 00 2F 98 00 04 E5 00 00 00 00 00 00 17 00 00 00 00 02 C0"),
    true, Readdress::BuiltInOnly, "! ****Requesting IO status...", "! ****IO status response: ["};
const RequestEntry kMfrData{u"getMfrData",
    withDataLengths(toDevice(bytes("53"), "68 08 3F A0 50 01 17 08 64 D5"), {ReplyDataLength::exactly(kMfrDataLength)}),
    true, Readdress::BuiltInOnly, "! ****Requesting manufacturer data...", "! ****Manufacturer data response: ["};
// The receiver is fixed, and so is the sender inside the canned reply: this goes to the graphics
// driver although the caller names the navigation computer. Readdressing would put the wrong
// sender into the reply.
const RequestEntry kVinFromGt{u"getVINfmDevice",
    gtCodingReadRequest(0x0004, 7, QStringLiteral("3B 0A 3F A0 4A 4E 30 33 38 35 30 94")), false,
    Readdress::Never, "", ""};
const RequestEntry kVinFromVehicleData{u"getVINfmDevice",
    between(kCluster, kLightModule, "53", 0x54, "D0 10 80 54 4A 4E 03 85 00 03 64 00 9A 00 00 00 30 5B"), false,
    Readdress::Never, "", ""};
// Here the VIN begins at byte 6, one later than in the vehicle data frame, because a byte 02 comes
// first.
const RequestEntry kVinFromLightModule{u"getVINfmDevice",
    acknowledged(kLightModule, bytes("02 02"), "D0 09 3F A0 02 4A 4E 03 85 00 C6"), false, Readdress::Never, "", ""};
const RequestEntry kServiceInfo{u"getServiceInfoFmIKE",
    between(kCluster, kLightModule, "53", 0x54, "D0 10 80 54 4A 4E 03 85 00 02 1B 00 74 04 02 00 4C B1"), false,
    Readdress::Never, "", ""};
const RequestEntry kScreenMode{u"getNaviScreenMode",
    withDataLengths(acknowledged(kGt, bytes("11"), "3B 0C 3F A0 42 4D 57 43 30 31 53 00 00 E1"),
                    {ReplyDataLength::exactly(kScreenModeTextLength)}),
    false, Readdress::Never, "", ""};
// The table holds only the command byte; ask appends the parameter number as extra data.
const RequestEntry kSystemParameters{u"getSystemParameters",
    acknowledged(kNavComputer, bytes("40"),
                 "7F 22 3F A0 11 44 69 73 74 61 6E 63 65 20 70 65 72 20 70 75 6C 73 65 20 5B 31 45 2D 36 20 6D 5D 20 "
                 "3D 20 D1"),
    false, Readdress::Never, "", ""};

// The early return matters: splitting an empty string yields one empty piece, which would be
// written as an empty trace line.
void traceLines(const char* lines) {
    if (*lines == '\0') return;
    for (const QString& line : QString::fromLatin1(lines).split(QLatin1Char('\n'))) verboseTrace(line);
}

// Short device name for the trace lines.
QString deviceShortName(quint8 address) { return getDeviceName(address, true, app::E31Mode); }

// The reply's bytes from `first` up to the byte before the checksum.
QByteArray dataUpToChecksum(const QByteArray& reply, int first) {
    const qsizetype count = reply.size() - first;  // bytes from `first` to the last but one
    // A 12-byte reply read from byte 5 gives 7 bytes, positions 5 to 11. A reply too short to hold
    // any data gives an empty array instead of an error.
    return count > 0 ? reply.mid(first - 1, count) : QByteArray();
}

// `count` bytes from `first` (1-based) as 8-bit text; past the end raises 9.
QString chars(const QByteArray& bytes, int first, int count) {
    QByteArray picked;
    for (int pos = first; pos < first + count; ++pos) picked.append(char(byteAtPosition(bytes, pos)));
    return fromCp1252(picked);
}

// Sends one request of the table and returns the reply, tracing as the table says. `reply` holds what came,
// so a failure can name it.
QByteArray ask(BusRequester& link, const RequestEntry& r, quint8 device, const QString& givenCanned,
               QByteArray& reply, const QByteArray& extraData = {}) {
    // Work on a copy, since the table entry has to stay unchanged for the next query.
    BusRequest request = r.request;
    if (r.toAskedDevice) request.receiver = device;
    request.data += extraData;
    // A canned reply of blanks counts as none given, and the built-in one stays in place.
    const bool given = !givenCanned.trimmed().isEmpty();
    if (given) request.simulatedReply = givenCanned;
    // Runs after the choice of canned reply so that it changes the one really used. With
    // BuiltInOnly a reply supplied by the caller keeps its own sender; with Always that one is
    // overwritten too.
    if (r.readdress == Readdress::Always || (r.readdress == Readdress::BuiltInOnly && !given))
        request.simulatedReply = SetNewTxAdr(request.simulatedReply, device);
    traceLines(r.traceBefore);
    // Stored in the caller's variable at once, so that a failure in any later step can still show
    // the frame.
    reply = link.request(request);
    if (*r.traceAfter != '\0')
        verboseTrace([&] { return QString::fromLatin1(r.traceAfter) + BytesToHex(reply) + QLatin1Char(']'); });
    return reply;
}

// A failure of a request is passed on with the reply as far as it came.
auto withReply(const QByteArray& reply) {
    // Holds a reference, not a copy: the text is made when the function object is called and shows
    // what the reply contains by then. The variable must therefore outlive the guarded block.
    return [&reply] { return HexMsgSuffix(reply); };
}

// Each caller supplies its own result codes. With -2, -3 and -4 a busy device gives -2, one that
// does not acknowledge gives -3, and any other status, a rejected command included, gives -4.
qint16 statusCode(quint8 status, qint16 busy, qint16 refused, qint16 other) {
    switch (status) {
    case diag::kBusy: return busy;
    case diag::kNotAcknowledged: return refused;
    default: return other;
    }
}

// The canned frame D0 09 3F A0 02 4A 4E 03 85 00 C6 gives "JN", then "0385", then "0", together
// JN03850. The size tests in the loops let a short reply give a shorter text where a plain read
// would raise 9.
QString vinFromLightModuleReply(const QByteArray& reply) {
    // Bytes 6 and 7 as characters, the hex of 8 and 9 and the first hex digit of 10, as far as the reply goes.
    QString vin;
    for (int pos = 6; pos <= 7 && pos <= reply.size(); ++pos) vin += chars(reply, pos, 1);
    for (int pos = 8; pos <= 9 && pos <= reply.size(); ++pos) vin += ByteHex(byteAtPosition(reply, pos));
    if (reply.size() >= 10) vin += ByteHex(byteAtPosition(reply, 10)).left(1);
    return vin;
}

}  // namespace

DeviceIdentity getIdentity(BusRequester& link, quint8 address, const QString& testRxMsg) {
    return chain(u"getIdentity", [&] { return DecodeIdentity(requestIdentity(link, address, testRxMsg)); });
}

// Three cases of testRxMsg in simulation: empty uses the built-in canned reply, blanks only mean
// that the device stays silent, and anything else is used as the reply without a change of sender.
QByteArray requestIdentity(BusRequester& link, quint8 address, const QString& testRxMsg) {
    QByteArray reply;
    return chain(kIdentity.name, withReply(reply), [&] {
        // Outside simulation no canned reply is prepared; in it, a canned reply of blanks only means no reply.
        const bool noReply = !testRxMsg.isEmpty() && testRxMsg.trimmed().isEmpty();
        RequestEntry entry = kIdentity;
        // Replaces the general list of the table entry, so that the light module is held to its
        // one form.
        entry.request.replyDataLengths = identityReplyDataLengths(address);
        if (!link.simulationMode() || noReply) {
            entry.request.simulatedReply.clear();
            // With the canned text cleared there is no frame left whose sender could be replaced.
            entry.readdress = Readdress::Never;
            return ask(link, entry, address, {}, reply);
        }
        return ask(link, entry, address, testRxMsg.trimmed(), reply);
    });
}

// Gives the number of stored faults, 0 to 255, or a negative code: -1 for no reply, -2 busy, -3
// not acknowledged, -4 for anything else. The empty test comes first because reading byte 4 of an
// empty reply would raise an error.
qint16 getFaultMemory(BusRequester& link, quint8 address, const QString& testRxMsg) {
    QByteArray reply;
    return chain(kFaultMemory.name, withReply(reply), [&]() -> qint16 {
        ask(link, kFaultMemory, address, testRxMsg, reply);
        if (reply.isEmpty()) return -1;
        const quint8 status = byteAtPosition(reply, 4);
        // Six bytes are the least that hold a count. In a frame of five, byte 5 is the checksum
        // and would pass for one.
        if (status == diag::kAcknowledged)
            return reply.size() >= 6 ? qint16(byteAtPosition(reply, 5)) : qint16(-4);  // no count: no answer
        return statusCode(status, -2, -3, -4);
    });
}

// Gives the codes as a comma-separated list, or one of the negative codes of getFaultMemory as
// text. An acknowledged reply without codes gives an empty string.
QString getFaultCodes(BusRequester& link, quint8 address, qint16& count, const QString& testRxMsg) {
    if (count == 0) count = 1;
    QByteArray reply;
    return chain(kFaultCodes.name, withReply(reply), [&]() -> QString {
        ask(link, kFaultCodes, address, testRxMsg, reply);
        if (reply.isEmpty()) return QStringLiteral("-1");
        const quint8 status = byteAtPosition(reply, 4);
        if (status != diag::kAcknowledged) return QString::number(statusCode(status, -2, -3, -4));
        // Whole words between the count byte and the checksum; a lone byte before the checksum is no code.
        const int codes = reply.size() > 6 ? int(reply.size() - 6) / 2 : 0;
        QStringList list;
        // The number of codes follows from the frame length, not from the count byte: 10 bytes
        // leave 4 for codes, so two words are read, at positions 6 and 8.
        for (int k = 0; k < codes; ++k) list.append(HexPadded(WordAt(reply, 6 + 2 * k), 4));
        return list.join(QLatin1Char(','));
    });
}

// Returns the status byte itself, not a negative code as the fault readouts do, so the caller
// compares it with the diag constants.
quint8 clearStoredFaultCodes(BusRequester& link, quint8 address, const QString& testRxMsg) {
    QByteArray reply;
    return chain(kClearFaults.name, withReply(reply), [&] {
        verboseTrace(QStringLiteral("!"));
        verboseTrace([&] {
            return QStringLiteral("! ****Clearing fault codes in ") + deviceShortName(address) + QChar(0x2026);
        });
        ask(link, kClearFaults, address, testRxMsg, reply);
        CheckResponse(reply, 5);
        return byteAtPosition(reply, 4);
    });
}

// Returns the whole frame with its status byte unexamined; getBatteryVoltage shows how a caller
// evaluates it. The entry is copied because the accepted data lengths depend on the address.
QByteArray getIOStatus(BusRequester& link, quint8 address, const QString& testRxMsg) {
    QByteArray reply;
    RequestEntry entry = kIOStatus;
    entry.request.replyDataLengths = ioStatusReplyDataLengths(address);
    return chain(kIOStatus.name, withReply(reply), [&] { return ask(link, entry, address, testRxMsg, reply); });
}

QByteArray getMfrData(BusRequester& link, quint8 address, const QString& testRxMsg) {
    QByteArray reply;
    return chain(kMfrData.name, withReply(reply), [&] { return ask(link, kMfrData, address, testRxMsg, reply); });
}

// Byte 5 is a character and the rest are packed digits, of which the first is dropped. The canned
// data 50 01 17 08 64 give "P" and "01170864", so the result is P1170864.
QString getRadioSerialNumber(BusRequester& link, const QString& testRxMsg, bool skipCheck) {
    const QByteArray reply = getMfrData(link, kRadio, testRxMsg);
    if (!skipCheck) CheckResponse(reply, 5);
    // With five bytes or fewer there is nothing between the status byte and the checksum.
    if (reply.size() <= 5) return {};
    QString digits;
    for (char b : dataUpToChecksum(reply, 6)) digits += ByteHex(quint8(b));
    return chars(reply, 5, 1) + digits.mid(1);
}

// Two characters, four digits from two bytes and the upper digit of a third: 4A 4E 03 85 00 reads
// JN03850. An empty reply gives an empty text, but a reply that ends before byte 9 raises 9.
QString vinFromVehicleData(const QByteArray& reply) {
    if (reply.isEmpty()) return {};
    return chars(reply, 5, 2) + ByteHex(byteAtPosition(reply, 7)) + ByteHex(byteAtPosition(reply, 8)) + ByteHex(byteAtPosition(reply, 9)).left(1);
}

QString getVINfmDevice(BusRequester& link, quint8 address) {
    QByteArray reply;
    return chain(u"getVINfmDevice", withReply(reply), [&]() -> QString {
        // The address selects a source and need not be the device asked: for the navigation
        // computer the graphics driver is asked, and for the cluster the light module, in the
        // cluster's name. Any other address gives an empty text without a request.
        switch (address) {
            case kNavComputer: ask(link, kVinFromGt, address, {}, reply); return fromCp1252(dataUpToChecksum(reply, 5));
            case kCluster: ask(link, kVinFromVehicleData, address, {}, reply); return vinFromVehicleData(reply);
            case kLightModule:
                ask(link, kVinFromLightModule, address, {}, reply);
                return vinFromLightModuleReply(reply);
            default: return {};
        }
    });
}

ServiceInfo getServiceInfoFmIKE(BusRequester& link) {
    QByteArray reply;
    return chain(kServiceInfo.name, withReply(reply), [&] {
        ServiceInfo info;
        ask(link, kServiceInfo, kLightModule, {}, reply);
        if (reply.isEmpty()) return info;
        // Positions below count from the first data byte, so position 1 here is byte 5 of the
        // frame. The last word takes in positions 12 and 13; fewer data bytes end in an error, not
        // in a partly filled result.
        const QByteArray data = dataUpToChecksum(reply, 5);
        info.VIN = chars(data, 1, 2) + ByteHex(byteAtPosition(data, 3)) + ByteHex(byteAtPosition(data, 4)) + ByteHex(byteAtPosition(data, 5)).left(1);
        info.TotalDistance = qint32(WordAt(data, 6)) * 100;
        // Two fields come from the same word, here in full and times 100, next with only its lower
        // 12 bits and unscaled.
        info.Field3 = qint32(WordAt(data, 10)) * 100;
        info.Field4 = qint32(WordAt(data, 10) & 0xFFF);
        // The mask limits the word to 4095, so the result is at most 40950.
        info.FuelSinceService = qint32(WordAt(data, 8) & 0xFFF) * 10;
        info.DaysSinceService = qint32(WordAt(data, 12));
        return info;
    });
}

QString getNaviScreenMode(BusRequester& link) {
    QByteArray reply;
    return chain(kScreenMode.name, withReply(reply), [&] {
        ask(link, kScreenMode, kGt, {}, reply);
        // The text has a fixed length and is padded with zeros: the canned reply has nine data
        // bytes, of which the last two are 00 and are cut off.
        return fromCp1252(CutAtNul(dataUpToChecksum(reply, 5)));
    });
}

QString getSystemParameters(BusRequester& link, quint16 parameter, const QString& testRxMsg) {
    QByteArray reply;
    return chain(kSystemParameters.name, withReply(reply), [&] {
        // Only the low byte of the parameter is sent, so 0x0140 asks for the same as 0x0040.
        ask(link, kSystemParameters, kNavComputer, testRxMsg, reply, QByteArray(1, char(parameter & 0xFF)));
        // Starts at byte 6, leaving out the data byte that comes before the text.
        return fromCp1252(dataUpToChecksum(reply, 6));
    });
}

// Negative results are codes of this function alone: -1 navigation computer not seen, -2 no reply,
// -3 busy, -4 not acknowledged, -5 any other status. They differ from those of getFaultMemory,
// where busy is -2.
qint16 getBatteryVoltage(BusRequester& link, const QString& testRxMsg) {
    QByteArray reply;
    return chain(u"getBatteryVoltage", withReply(reply), [&]() -> qint16 {
        // Tested before anything is sent, so an absent device costs no request.
        if (!link.deviceSeen(kNavComputer)) {
            verboseTrace(QStringLiteral("! DEBUG getBattVolts: Nav not alive, exiting..."));
            return -1;
        }
        reply = getIOStatus(link, kNavComputer, testRxMsg);
        if (reply.isEmpty()) {
            verboseTrace(QStringLiteral("! getBatteryVoltage: RxMsg=null, exiting..."));
            return -2;
        }
        qint16 result = 0;
        const quint8 status = byteAtPosition(reply, 4);
        switch (status) {
            case diag::kAcknowledged:
                verboseTrace(QStringLiteral("! getBatteryVoltage: Nav sent an ACK"));
                // Bytes 17 and 18 of the frame, which are 2F 98 in the built-in canned reply.
                result = qint16(WordAt(reply, 17));
                break;
            case diag::kBusy:
                verboseTrace(QStringLiteral("! getBatteryVoltage: Nav sent a BUSY"));
                result = -3;
                break;
            case diag::kNotAcknowledged:
                verboseTrace(QStringLiteral("! getBatteryVoltage: Nav sent a NAK"));
                result = -4;
                break;
            default:
                verboseTrace([&] {
                    return QStringLiteral("! getBatteryVoltage: Nave sent something else: ") + ByteHex(status);
                });
                result = -5;
        }
        verboseTrace([&] { return QStringLiteral("! getBatteryVoltage: Returning ") + QString::number(result); });
        return result;
    });
}

}  // namespace qm
