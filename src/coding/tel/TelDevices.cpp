/*
 * Describes two units, ULF and TCU, as data: the requests that read their values and the areas a
 * coding writes and reads back. A generic coding run first calls a device's `readsAt` for its
 * reads, then `areas` with the blocks to write and, for the ULF, the block just read. Places index
 * the blocks, so the `k…Value` constants, the read lists, the canned replies and the written
 * blocks must agree. Each device is built once and then shared. The small request builders also
 * serve callers outside the coding run.
 */
#include "coding/tel/TelDevices.h"

#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"

namespace qm {

namespace {
// A field's caption as an area's name: in quotes.
QString quoted(int textId) { return u'"' + LoadResString(textId) + u'"'; }
}  // namespace

namespace ulf {

BusRequest ulfRequest(const QByteArray& data, const QString& cannedReply) {
    BusRequest r = acknowledgedRequest(dev::kTelephone, data, cannedReply);
    r.replyData = replyEcho(data);
    r.replyLength = replyLength(data);
    return r;
}

namespace {
// `place` goes into the read itself, because a pass may ask a single value that does not stand
// first. The reply's length is checked before `data` cuts it: `mid` on a short reply would quietly
// return fewer bytes.
coding::BlockRead valueRead(int place, const QByteArray& command, int minimumLength,
                            std::function<QByteArray(const QByteArray&)> data) {
    coding::BlockRead read;
    read.block = place;
    read.request = ulfRequest(command, QString());
    read.data = [minimumLength, data = std::move(data)](const QByteArray& reply) {
        CheckResponse(reply, minimumLength);
        return data(reply);
    };
    return read;
}

QByteArray wholeReply(const QByteArray& reply) { return reply; }
// Four bytes come before the data, so a reply of 9 bytes gives its bytes 4 to 7 and leaves out the
// checksum.
QByteArray vrBytes(const QByteArray& reply) { return reply.mid(4, 4); }

// The row index is the place in `written`, so a new or moved row needs the same change in the
// `k…Value` constants and in `writtenBlocks`. Every row gives an area, even when its bytes are
// empty.
std::vector<CodingArea> ulfAreas(const CodingBlocks& written, const QByteArray& oldVr) {
    struct Row {
        int step;
        const char* what;  // the debug log's word; none: no log line
        const QByteArray& writeCommand;
        const QByteArray& readCommand;
        int fieldText;
    };
    // In the order of the places.
    const Row rows[] = {
        {kNameStep, "name", cmd::kWriteBlock, cmd::kReadName, 1602},
        {kPasskeyStep, "passkey", cmd::kWriteValue, cmd::kReadPasskey, 1603},
        {kEmergencyStep, nullptr, cmd::kWriteValue, cmd::kReadEmergency, 1604},
        {kVoiceRecognitionStep, "VR", cmd::kWriteBlock, cmd::kReadVr, 1608},
        {kSdvStep, "SDV", cmd::kWriteBlock, cmd::kReadSdv, 1615},
    };
    std::vector<CodingArea> areas;
    for (int place = 0; place < int(std::size(rows)); ++place) {
        const Row& row = rows[place];
        CodingArea a;
        a.writeStep = row.step;
        a.writeText = row.what ? QStringLiteral("Coding ULF ") + QLatin1String(row.what) : QString();
        a.verifyStep = kReadBack + row.step;
        a.name = quoted(row.fieldText);
        a.writeCommand = row.writeCommand;
        a.bytes = written.value(place);
        a.echoed = true;
        // The echo is the value's id and the bytes as the unit stores them: as long as the bytes written.
        a.writeReplyData = replyEcho(row.writeCommand + a.bytes);
        // Four bytes before the data and the checksum after them: 4 bytes written expect a reply
        // of 9.
        a.writeReplyLength = int(a.bytes.size()) + 5;
        a.readBackCommand = row.readCommand;
        a.readBackReplyLength = replyLength(row.readCommand);
        a.readBackReplyData = replyEcho(row.readCommand);
        areas.push_back(a);
    }
    // Only this area gets bytes to restore. They are the ones read in the Code pass, before
    // anything is written.
    areas[kVrValue].restoreBytes = oldVr;
    return areas;
}

coding::CodingDevice makeUlfDevice() {
    coding::CodingDevice d;
    d.address = dev::kTelephone;
    d.readCanned = {canned::kIdentity,
                    {{kNameValue, canned::name()}, {kPasskeyValue, canned::passkey()},
                     {kEmergencyValue, canned::emergency()}, {kVrValue, canned::kVr}, {kSdvValue, canned::kSdv}}};
    // The same unit as Read meets.
    d.codeCanned = {canned::kIdentity, {{kVrValue, canned::kVr}}};
    d.readsAt = [](const DeviceIdentity&, coding::CodingPass pass) {
        // Code reads only this block, as its four bytes become the restore bytes of the
        // voice-recognition area.
        if (pass == coding::CodingPass::Code) return std::vector<coding::BlockRead>{valueRead(kVrValue, cmd::kReadVr, 9, vrBytes)};
        return std::vector<coding::BlockRead>{
            valueRead(kNameValue, cmd::kReadName, 0, wholeReply),
            valueRead(kPasskeyValue, cmd::kReadPasskey, 0, wholeReply),
            valueRead(kEmergencyValue, cmd::kReadEmergency, 0, wholeReply),
            valueRead(kVrValue, cmd::kReadVr, 8, vrBytes),
            valueRead(kSdvValue, cmd::kReadSdv, 9, valueBytes),
        };
    };
    d.areas = [](int, const CodingBlocks& written, const CodingBlocks& fresh) {
        // The block is fetched by its place, 3, although it is the only one read in this pass.
        return ulfAreas(written, fresh.value(kVrValue));
    };
    return d;
}
}  // namespace

const coding::CodingDevice& ulfDevice() {
    // Built at the first call, so the constants it copies need not be initialized before some
    // other file's statics.
    static const coding::CodingDevice device = makeUlfDevice();
    return device;
}

// The order must be that of the places: name 0, passkey 1, emergency number 2, voice recognition
// 3, volume values 4.
CodingBlocks writtenBlocks(const UlfWrites& writes) {
    return {writes.name, writes.passkey, writes.emergency, writes.voiceRecognition, writes.sdv};
}

}  // namespace ulf

namespace tcu {

BusRequest tcuRequest(quint8 receiver, const QByteArray& data, const QString& cannedReply, bool acknowledgedOnly) {
    BusRequest r = acknowledgedRequest(receiver, data, cannedReply);
    // Without the expected status a refusal also counts as the reply, and the caller can show the
    // value as empty.
    if (!acknowledgedOnly) r.replyCommand.reset();
    return r;
}

BusRequest emergencyRead(int ci) {
    BusRequest r = tcuRequest(dev::kTcu, cmd::kReadEmergency, canned::emergency(), false);
    r.replyData = blockReadEcho(ci, cmd::kReadEmergency);
    return r;
}

BusRequest adjustmentRead(quint8 id, const QString& cannedReply) {
    // The id picks both the receiver and the second byte: the name is asked as 40 13 from the TCU,
    // the IMEI as 40 23 from the telephone address.
    BusRequest r = tcuRequest(adjustmentReceiver(id), QByteArray(1, '\x40') + char(id), cannedReply, false);
    r.replyDataLengths = adjustmentLengths(id);
    return r;
}

namespace {
// An area written with `writeCommand` + `bytes` and read back with `readCommand`. The unit acknowledges the write
// in the form of `acknowledgement` (its canned reply), so no other reply of that length is taken for it.
CodingArea tcuArea(int step, const QString& name, const QByteArray& writeCommand, const QByteArray& bytes,
                   const QString& acknowledgement, const QByteArray& readCommand) {
    CodingArea a;
    a.writeStep = step;
    a.name = name;
    a.writeCommand = writeCommand;
    a.bytes = bytes;
    a.writeReply = acknowledgement;
    // Taken from the canned text, so the two cannot drift apart: "CA 03 3F A0 56" gives 5, the
    // emergency number's acknowledgement 6.
    a.writeReplyLength = int(HexToBytes(acknowledgement).size());
    a.readBackCommand = readCommand;
    return a;
}
// The areas stand in the order name, block 00, emergency number; block 00 is always among them.
std::vector<CodingArea> tcuAreas(int ci, const CodingBlocks& written) {
    std::vector<CodingArea> areas;
    // Null means not given, while an empty name that is not null is still written. Testing
    // `isEmpty` here would drop it.
    if (const QByteArray name = written.value(kNameValue); !name.isNull()) {
        CodingArea a = tcuArea(1, quoted(1602), cmd::kWriteName, name, canned::kWriteAcknowledged, cmd::kReadName);
        // As the name read, but never the bare acknowledgement of the write.
        a.readBackReplyDataLengths = {{1, kNameLength}};
        // The unit may pad the name it gives back; the text up to the first NUL must be the name written.
        a.readBackMatches = [bytes = CutAtNul(a.bytes)](const QByteArray& reply) {
            // Cuts off the four leading bytes and the checksum. Both sides are cut at NUL, since a
            // name kept from the read may itself carry padding.
            return CutAtNul(reply.mid(4, reply.size() - 5)) == bytes;
        };
        areas.push_back(a);
    }
    // The write command of the layout is split: its first byte is the area's command, and a
    // following 00, if there is one, goes in front of the block. The bytes then have the same form
    // as the read-back reply, which echoes that 00.
    CodingArea coding = tcuArea(2, LoadResString(1363).replace(QStringLiteral("%%"), QStringLiteral("00")),
                                cmd::kWriteBlock, layoutFor(ci).writeCommand.mid(1) + written.value(kBlockValue),
                                canned::kWriteAcknowledged, cmd::kReadBlock);
    coding.readBackReplyData = blockReadEcho(ci, cmd::kReadBlock);
    // Counts the 00 in front too: a 20-byte block with it makes 21 bytes and a reply of 26.
    coding.readBackReplyLength = int(coding.bytes.size()) + 5;
    areas.push_back(coding);
    if (const QByteArray emergency = written.value(kEmergencyValue); !emergency.isNull()) {
        // Acknowledged with its block number.
        CodingArea a = tcuArea(3, quoted(1604), cmd::kWriteBlock, emergency, canned::kEmergencyWritten,
                               cmd::kReadEmergency);
        // The block number 05 leads the bytes, and both the acknowledgement and the read-back must
        // repeat it.
        a.writeReplyData = a.readBackReplyData = a.bytes.left(1);
        a.readBackReplyLength = int(a.bytes.size()) + 5;
        areas.push_back(a);
    }
    return areas;
}

coding::CodingDevice makeTcuDevice() {
    coding::CodingDevice d;
    d.address = dev::kTcu;
    d.readCanned = {canned::kIdentity, {{kBlockValue, canned::block()}}};
    // Both passes read the same single block, so they share the canned replies.
    d.codeCanned = d.readCanned;
    d.readsAt = [](const DeviceIdentity& identity, coding::CodingPass) {
        // From coding index 4 on the reply echoes the block number after its status byte.
        coding::BlockRead block;
        block.block = kBlockValue;
        // A refused read must not pass for block 00, because the coding patches the bytes read
        // here and writes them back. An echoed block number is still in front of them; `codeTcu`
        // skips it by the layout's `dataOffset`.
        block.request = tcuRequest(dev::kTcu, cmd::kReadBlock, QString(), true);
        block.request.replyData = blockReadEcho(codingIndexNumber(identity), cmd::kReadBlock);
        return std::vector<coding::BlockRead>{block};
    };
    // The fresh block is not needed here: the written one was already patched from it.
    d.areas = [](int ci, const CodingBlocks& written, const CodingBlocks&) { return tcuAreas(ci, written); };
    return d;
}
}  // namespace

const coding::CodingDevice& tcuDevice() {
    static const coding::CodingDevice device = makeTcuDevice();
    return device;
}

}  // namespace tcu

}  // namespace qm
