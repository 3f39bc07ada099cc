/*
 * Describes the radio to the shared coding code through tables and callbacks. The field rows
 * supply control names and list items, radioMap places the same fields in the block by offset and
 * mask, and makeRadioDevice joins that map with the commands, canned replies, refusals and write
 * description. The row table, map and device are built on first use and then stay unchanged; the
 * device copies constants of this file, so static initialisers elsewhere must not ask for it.
 */
#include "coding/radio/RadBlock.h"

#include "bus/DeviceAddresses.h"
#include "bus/DiagCommands.h"
#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"

namespace qm {

namespace {

using coding::CiSet;
using coding::ValueCodec;

// Values of 0 and below are stored as their magnitude, values above 0 with 16 added: -3 becomes 3,
// 3 becomes 19, and 9 becomes 25, which still fits the map's mask 0x1F.
QList<RadListItem> tpVolumeItems() {
    QList<RadListItem> items;
    for (int n = -9; n <= 9; ++n) items.append({QString::number(n), n <= 0 ? -n : 16 + n});
    return items;
}

QList<RadListItem> numbered(int from, int to) {
    QList<RadListItem> items;
    for (int n = from; n <= to; ++n) items.append({QString::number(n), n});
    return items;
}

// The numbers are already in place under the map's mask 0x70, in steps of 16: "Value 03" is 48, or
// 0x30.
QList<RadListItem> regItems() {
    QList<RadListItem> items;
    for (int i = 0; i <= 4; ++i) items.append({QStringLiteral("Value 0") + QString::number(i), 16 * i});
    return items;
}

const QList<RadFieldRow>& rows() {
    // Rows must stand in RadField order, because radFieldRow uses the enum's number as the index
    // without searching.
    static const QList<RadFieldRow> table = {
        {RadField::Area, "cbo_Area",
         {{QStringLiteral("Europe ECE"), 0}, {QStringLiteral("USA"), 1}, {QStringLiteral("Japan"), 2},
          {QStringLiteral("Oceania"), 3}, {QStringLiteral("Canada"), 4}, {QStringLiteral("No Area"), 7}}},
        {RadField::TPvol, "cbo_TPvol", tpVolumeItems()},
        {RadField::GAL, "cbo_GAL", numbered(1, 6)},
        {RadField::REG, "cbo_REG", regItems()},
        {RadField::PTY, "cbo_PTY", {{QStringLiteral("Europe ECE"), 0}, {QStringLiteral("USA"), 1}}},
        {RadField::RDS_AF, "cbo_RDS_AF",
         {{QStringLiteral("RDS ON, AF OFF"), 0}, {QStringLiteral("RDS ON, AF MAN"), 1},
          {QStringLiteral("RDS ON, AF AUTO"), 2}, {QStringLiteral("RDS OFF"), 3}}},
        {RadField::KeyMemory, "chk_KeyMemory", {}},
        {RadField::CDC_digitalLine, "chk_CDC_digitalLine", {}},
    };
    return table;
}

// Canned replies of simulation mode: Read finds a new-generation radio, Code another one of the same kind. The
// serial numbers are plainly made up.
const QString kReadIdentity = QStringLiteral("68 11 3F A0 86 92 79 10 03 02 32 12 05 04 20 88 30 31 12");
const QString kReadBlock = QStringLiteral("68 0B 3F A0 03 00 14 04 42 00 00 00 AD");
const QString kCodeIdentity = QStringLiteral("68 11 3F A0 86 91 90 80 02 02 32 12 23 02 20 70 30 32 B2");
const QString kCodeBlock = QStringLiteral("68 0B 3F A0 02 00 14 04 43 00 00 00 AD");
const QString kWriteAck = QStringLiteral("68 03 3F A0 F4");

const QByteArray kReadCommand = diag::command(diag::kReadCoding);
const QByteArray kWriteCommand = diag::command(diag::kWriteCoding);

// The block read: a radio's block has any length.
BusRequest blockRead() { return acknowledgedRequest(dev::kRadio, kReadCommand, QString()); }

// The write's reply judged by its status: anything but 0xA0 is a refusal the user is told about.
void judgeWrite(const QByteArray& reply) {
    // The status is the fourth byte, so the reply must have at least four.
    const quint8 status = quint8(reply.at(3));
    QString text;
    switch (status) {
    case diag::kAcknowledged: return;
    case diag::kBusy: text = LoadResString(61); break;
    case diag::kNotAcknowledged: text = LoadResString(62); break;
    default:
        text = LoadResString(63).replace(QStringLiteral("%%"), HexPadded(status, 2)) + kCrLf + LoadResString(67);
        // Raised here because this text already ends with message 67; the raise below serves the
        // two known refusals and would add it again.
        raiseError(err::errRejected, text, QStringLiteral("WriteRADSettings"));
    }
    raiseError(err::errRejected, text + kCrLf + kCrLf + LoadResString(67), QStringLiteral("WriteRADSettings"));
}

coding::CodingDevice makeRadioDevice() {
    coding::CodingDevice d;
    d.address = dev::kRadio;
    d.readCanned = {kReadIdentity, {{0, kReadBlock}}};
    d.codeCanned = {kCodeIdentity, {{0, kCodeBlock}}};
    d.reads = [](int ci) {
        std::vector<coding::BlockRead> reads;
        // A radio of coding index 0 has no coding.
        if (ci > 0) reads.push_back({0, blockRead(), {}, QStringLiteral("ReadRADSettings")});
        return reads;
    };
    d.map = [](int) -> const coding::CodingMapTable& { return radioMap(); };
    d.writeRule = coding::WriteRule::EveryShownControl;
    d.checkFresh = [](int ci, const CodingBlocks& fresh) {
        // Tested before the length: no block is read for index 0, so the size check would blame an
        // unknown radio type instead.
        if (ci <= 0) refuseCoding({radioWithoutCodingText(), app::AppTitle, false});
        if (fresh.value(0).size() < kRadMinWriteLength)
            refuseCoding({QStringLiteral("Coding for this radio type (CD_43?) is not known"), app::AppTitle, false});
    };
    d.area = [](int, const QByteArray& block) {
        CodingArea area;
        area.writeCommand = kWriteCommand;
        area.readBackCommand = kReadCommand;
        area.bytes = block;
        // Four bytes come before the block and one after it: a block of 8 bytes is expected back
        // as 13.
        area.readBackReplyLength = int(block.size()) + 5;
        area.writeReply = kWriteAck;
        area.writeReplyLength = 5;  // the status alone, whether it takes the block or not
        area.judgeWriteReply = judgeWrite;
        return area;
    };
    return d;
}

}  // namespace

std::span<const RadFieldRow> radFieldRows() { return {rows().constData(), size_t(rows().size())}; }

const RadFieldRow& radFieldRow(RadField field) { return rows()[int(field)]; }

const coding::CodingMapTable& radioMap() {
    static const coding::CodingMapTable table = [] {
        const CiSet coded = CiSet::range(1, 127);
        const auto value = [&](RadField f, int offset, quint8 mask) {
            return coding::ValueSetup{radControl(f), {0, offset, mask}, ValueCodec::ComboItemData, coded, coded, coded};
        };
        const auto bit = [](RadField f, int offset, CiSet cis) {
            coding::BitSetup s;
            s.control = radControl(f);
            s.parts = {{0, offset, 0x01}};
            s.shown = s.enabled = s.written = cis;
            return s;
        };
        coding::CodingMapTable t;
        // Offset 4 is shared by three fields, so their masks must not overlap. A byte of 0x4A
        // there means REG 0x40 ("Value 04"), PTY bit 0x08 set (USA) and RDS_AF 2 ("RDS ON, AF
        // AUTO").
        t.values = {value(RadField::Area, 0, 0x07), value(RadField::TPvol, 2, 0x1F), value(RadField::GAL, 3, 0x0F),
                    value(RadField::REG, 4, 0x70), value(RadField::RDS_AF, 4, 0x07)};
        // A two-item list mapped as a bit: items 0 and 1 stand for clear and set. The helper's
        // mask 0x01 is replaced, as that bit belongs to RDS_AF.
        coding::BitSetup pty = bit(RadField::PTY, 4, coded);
        pty.parts = {{0, 4, 0x08}};
        t.bits = {pty, bit(RadField::KeyMemory, 5, coded), bit(RadField::CDC_digitalLine, 6, CiSet{1})};
        // With 5 bytes, for example, the fields up to offset 4 still show, while key memory and
        // the CD changer line do not.
        t.shortBlocksShowLess = true;
        return t;
    }();
    return table;
}

const coding::CodingDevice& radioDevice() {
    static const coding::CodingDevice device = makeRadioDevice();
    return device;
}

QString radioWithoutCodingText() { return QStringLiteral("No coding possible with this device (Coding Index 00)"); }

QString radioReadSerialReply() { return QStringLiteral("68 08 3F A0 58 00 00 00 01 A6"); }
QString radioCodeSerialReply() { return QStringLiteral("68 08 3F A0 58 00 00 00 02 A5"); }

}  // namespace qm
