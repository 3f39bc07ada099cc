/*
 * Translates between the navigation unit's coding block and the fields of the coding window.
 * navMap is the shared table of offsets, masks and coding indexes: parseNavReply shows a reply
 * through it, makeCodeNavCmd writes a block through it, and writtenAt answers from it. The VIN and
 * the phone numbers lie outside that table and have their own checks and padding. makeCodeNavCmd
 * tests the fields it takes from the window before it builds anything, so a bad value raises
 * instead of producing a partial block. The remaining functions build the read and write commands
 * and check the replies by size and content.
 */
#include "coding/nav/NavCodingBlock.h"

#include "bus/DeviceAddresses.h"
#include "bus/DiagCommands.h"
#include "bus/Reply.h"
#include "coding/CodingJob.h"
#include "frame/core/ByteText.h"
#include "frame/core/QmError.h"

namespace qm::nav {

namespace {
// Indexed by list position: the fourth entry (position 3) is coded as 4 and the fifth as 8, so
// position and code part ways from position 3 on.
constexpr int kWidescreenCodes[] = {0, 1, 2, 4, 8};

// A position must exist in the window's list and also fit the bits it is coded in. No selection
// (-1) fails.
bool inList(int position, int count, int codedLimit) {
    return position >= 0 && position < count && position < codedLimit;
}

// Accepts capitals and digits, with blanks only at the end: "AB12 " passes, "AB 12" does not. An
// empty or shorter VIN passes too, since padded fills it up with blanks.
bool vinCodable(const QString& vin) {
    if (vin.size() > kVinLength) return false;
    bool blanks = false;
    for (QChar c : vin) {
        if (c == u' ') {
            blanks = true;
            continue;
        }
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!allowed || blanks) return false;
    }
    return true;
}

// Digits, "+" and blanks, then only zero bytes (the GT pads its numbers with them).
bool numberCodable(const QString& number) {
    if (number.size() > kNumberLength) return false;
    bool zeros = false;
    for (QChar c : number) {
        if (c == QChar(0)) {
            zeros = true;
            continue;
        }
        const bool allowed = (c >= u'0' && c <= u'9') || c == u'+' || c == u' ';
        if (!allowed || zeros) return false;
    }
    return true;
}

// Characters that passed the check are ASCII: one byte each.
QByteArray padded(const QString& text, int length) {
    // Cutting to the length first keeps the count of blanks below from going negative.
    QByteArray bytes = text.toLatin1().left(length);
    bytes.append(QByteArray(length - bytes.size(), ' '));
    return bytes;
}

// The fields as the map's controls, each list as long as the window's; touched where `touched` says.
ControlPanel controlsOf(const NavCodingFields& f, const std::function<bool(NavField)>& touched = {}) {
    // Item data equals the position unless a function supplies it. The widescreen list passes
    // widescreenCode, so a map entry with the ComboItemData codec works with the code and not the
    // position.
    const auto list = [](int position, int count, const std::function<int(int)>& data = {}) {
        ControlValue v;
        v.kind = ControlState::ComboBox;
        v.comboIndex = position;
        for (int i = 0; i < count; ++i) {
            v.itemTexts.append(QString::number(i));
            v.itemData.append(data ? data(i) : i);
        }
        return v;
    };
    const auto check = [](bool on) {
        ControlValue v;
        v.check = on ? ControlState::Checked : ControlState::Unchecked;
        return v;
    };
    ControlPanel panel{{navControl(NavField::Region), list(f.region, f.regionCount)},
                       {navControl(NavField::Series), list(f.series, f.seriesCount)},
                       {navControl(NavField::Model), list(f.model, f.modelCount)},
                       {navControl(NavField::Assist), check(f.assist)},
                       {navControl(NavField::EmergencyCall), check(f.emergencyCall)},
                       {navControl(NavField::ArrivalTime), check(f.arrivalTime)},
                       {navControl(NavField::PositionDisplayOff), check(f.positionDisplayOff)},
                       {navControl(NavField::FleetMode), check(f.fleetMode)},
                       {navControl(NavField::Widescreen), list(f.widescreen, f.widescreenCount, widescreenCode)}};
    if (touched)
        for (auto& [key, control] : panel) control.touched = touched(NavField(key.control));
    return panel;
}
}  // namespace

const coding::CodingMapTable& navMap() {
    // Built on the first call and shared afterwards, so callers may keep the reference.
    static const coding::CodingMapTable table = [] {
        using coding::CiSet;
        using coding::ValueCodec;
        const CiSet all = CiSet::range(0, 127);
        // A field added at one coding index stays available at every higher one up to 127.
        const auto from = [](int ci) { return CiSet::range(ci, 127); };
        const auto list = [](NavField field, int offset, quint8 mask, ValueCodec codec, CiSet cis) {
            return coding::ValueSetup{navControl(field), {0, offset, mask}, codec, cis, cis, cis};
        };
        // The flags share byte 12, one bit each. They are shown at every coding index but can be
        // changed and written only from the index given.
        const auto flag = [&](NavField field, quint8 mask, CiSet written) {
            coding::BitSetup s;
            s.control = navControl(field);
            s.parts = {{0, 12, mask}};
            s.shown = all;
            s.enabled = s.written = written;
            return s;
        };
        coding::CodingMapTable t;
        // Series and model share byte 11, low and high nibble: series 3 with model 2 gives 0x23.
        // Their masks must not overlap, or writing one would spoil the other.
        t.values = {list(NavField::Region, 0, 0xFF, ValueCodec::ComboIndex, all),
                    list(NavField::Series, 11, 0x0F, ValueCodec::ComboIndex, from(2)),
                    list(NavField::Model, 11, 0xF0, ValueCodec::ComboIndex, from(2)),
                    list(NavField::Widescreen, 13, 0xFF, ValueCodec::ComboItemData, from(4))};
        t.bits = {flag(NavField::Assist, 0x01, from(2)), flag(NavField::EmergencyCall, 0x02, from(2)),
                  flag(NavField::ArrivalTime, 0x04, from(5)), flag(NavField::PositionDisplayOff, 0x08, from(7)),
                  flag(NavField::FleetMode, 0x10, from(7))};
        return t;
    }();
    return table;
}

quint8 Ebyte(const QByteArray& data, int pos) { return ByteAt(data, pos); }

// Positions past the table are returned unchanged, so a longer list still gets item data;
// firstUncodableField limits what may be coded.
int widescreenCode(int position) {
    if (position >= 0 && position < int(std::size(kWidescreenCodes))) return kWidescreenCodes[position];
    return position;
}

// The phone numbers do not depend on the coding index: the caller says through `numbers` whether
// they are written. Map fields take their answer from navMap, so a changed range there takes
// effect here as well.
bool writtenAt(NavField field, int ci, bool numbers) {
    switch (field) {
    case NavField::None: return false;
    case NavField::Vin: return ci >= 2;
    case NavField::SmscCentre:
    case NavField::SmsNumber:
    case NavField::Hotline: return numbers;
    default: break;
    }
    // A field of the block's map: where its set-up writes.
    const coding::CodingMapTable& map = navMap();
    const ControlKey key = navControl(field);
    for (const coding::BitSetup& s : map.bits)
        if (s.control == key) return s.written.contains(ci);
    for (const coding::ValueSetup& s : map.values)
        if (s.control == key) return s.written.contains(ci);
    return false;
}

// Without shown fields to compare with, every real field counts as the user's.
bool userValue(NavField field, const NavCodingFields& f, const NavCodingFields* shown) {
    if (!shown) return true;
    const NavCodingFields& s = *shown;
    switch (field) {
    case NavField::None: return false;
    case NavField::Region: return f.region != s.region;
    case NavField::Vin: return f.vin != s.vin;
    case NavField::Series: return f.series != s.series;
    case NavField::Model: return f.model != s.model;
    case NavField::Assist: return f.assist != s.assist;
    case NavField::EmergencyCall: return f.emergencyCall != s.emergencyCall;
    case NavField::ArrivalTime: return f.arrivalTime != s.arrivalTime;
    case NavField::PositionDisplayOff: return f.positionDisplayOff != s.positionDisplayOff;
    case NavField::FleetMode: return f.fleetMode != s.fleetMode;
    case NavField::Widescreen: return f.widescreen != s.widescreen;
    case NavField::SmscCentre: return f.smscCentre != s.smscCentre;
    case NavField::SmsNumber: return f.smsNumber != s.smsNumber;
    case NavField::Hotline: return f.hotline != s.hotline;
    }
    return true;
}

// Returns the first bad field in the order tested, or None. An empty `checked` tests them all;
// otherwise a bad value in a field it rejects is ignored. Check boxes have no uncodable state and
// are not tested.
NavField firstUncodableField(const NavCodingFields& f, const std::function<bool(NavField)>& checked) {
    const auto bad = [&](NavField field, bool codable) { return !codable && (!checked || checked(field)); };
    if (bad(NavField::Region, inList(f.region, f.regionCount, 256))) return NavField::Region;
    if (bad(NavField::Vin, vinCodable(f.vin))) return NavField::Vin;
    if (bad(NavField::Series, inList(f.series, f.seriesCount, kNibbleValues))) return NavField::Series;
    if (bad(NavField::Model, inList(f.model, f.modelCount, kNibbleValues))) return NavField::Model;
    if (bad(NavField::Widescreen, inList(f.widescreen, f.widescreenCount, kWidescreenCodeCount)))
        return NavField::Widescreen;
    if (bad(NavField::SmscCentre, numberCodable(f.smscCentre))) return NavField::SmscCentre;
    if (bad(NavField::SmsNumber, numberCodable(f.smsNumber))) return NavField::SmsNumber;
    if (bad(NavField::Hotline, numberCodable(f.hotline))) return NavField::Hotline;
    return NavField::None;
}

QByteArray makeCodeNavCmd(const NavCodingFields& f, int ci, const NavBase& base) {
    // Only fields written at this coding index and changed by the user count. The phone numbers
    // are left out with `false`, as they are not part of this block.
    const auto fromWindow = [&](NavField field) { return writtenAt(field, ci, false) && userValue(field, f, base.shown); };
    if (firstUncodableField(f, fromWindow) != NavField::None) raiseError(err::InvalidPropertyValue);

    const int length = ci >= 4 ? kLongestBlock : ci >= 2 ? 13 : 5;
    // Starts from zeros with 0xFF in bytes 1 to 3, then lays the given bytes over the front. Five
    // bytes at coding index 3 fill offsets 0 to 4 and leave 5 to 12 zero; bytes beyond the length
    // are dropped.
    const auto blockOf = [length](const QByteArray& bytes) {
        QByteArray block(length, '\0');
        block.replace(1, 3, QByteArray(3, char(0xFF)));
        block.replace(0, qMin(length, int(bytes.size())), bytes.left(length));
        return block;
    };
    QByteArray block = blockOf(base.block);
    // Without a separate shown block, unchanged fields come from the base block itself.
    const QByteArray shownBytes = base.shownBlock.isEmpty() ? block : blockOf(base.shownBlock);
    // A field's bits: the user's value, or the bytes it was shown from.
    CodingBlocks blocks{block};
    // This must precede writeCodingMap, or the shown bits would overwrite the user's. Bits not
    // written at this index stay as in the base block: at coding index 5, bits 0x08 and 0x10 of
    // byte 12.
    coding::copyWrittenBits(navMap(), ci, {shownBytes}, blocks);
    coding::writeCodingMap(navMap(), ci, blocks, controlsOf(f, fromWindow));
    block = blocks[0];
    // The VIN is not in navMap, so it is placed by hand at offset 4, either padded from the window
    // or copied from the shown bytes.
    if (writtenAt(NavField::Vin, ci, false)) {
        const QByteArray vin = fromWindow(NavField::Vin) ? padded(f.vin, kVinLength) : shownBytes.mid(4, kVinLength);
        block.replace(4, kVinLength, vin);
    }
    return block;
}

QByteArray paddedNumber(const QString& number) {
    // Raises on an overlong number, which padded would otherwise cut without notice.
    if (!numberCodable(number)) raiseError(err::InvalidPropertyValue);
    return padded(number, kNumberLength);
}

QString numberFromReply(const QByteArray& reply) {
    // Skips the four bytes before the data and the one after it: a 12-byte reply gives the seven
    // characters at offsets 4 to 10.
    return trimBlanks(QString::fromLatin1(reply.mid(4, qMax(0, reply.size() - 5))));
}

// The phone numbers pass through from `current`, and a reply under six bytes returns it whole.
// Below coding index 2 the VIN is emptied, not kept.
NavCodingFields parseNavReply(const QByteArray& reply, int ci, const NavCodingFields& current) {
    return chain(u"DisplayNavSettings", [&] {
        NavCodingFields f = current;
        if (reply.size() < 6) return f;
        if (ci >= 2 && reply.size() < 15) raiseError(err::InvalidCall);  // the VIN cut short
        // Starting from the current fields gives the map lists of the window's lengths to select
        // in.
        ControlPanel shown = controlsOf(current);
        // The block as the reply's bytes from its data on: a field past them raises.
        coding::showCodingMap(navMap(), ci, {reply.mid(4)}, shown);
        const auto list = [&](NavField field) { return shown.at(navControl(field)).comboIndex; };
        const auto flag = [&](NavField field) { return shown.at(navControl(field)).check == ControlState::Checked; };
        f.region = list(NavField::Region);
        // Block offset 4 is reply offset 8, because the data begins at reply byte 4.
        f.vin = ci >= 2 ? QString::fromLatin1(reply.mid(8, kVinLength)) : QString();
        f.series = list(NavField::Series);
        f.model = list(NavField::Model);
        f.assist = flag(NavField::Assist);
        f.emergencyCall = flag(NavField::EmergencyCall);
        f.arrivalTime = flag(NavField::ArrivalTime);
        f.positionDisplayOff = flag(NavField::PositionDisplayOff);
        f.fleetMode = flag(NavField::FleetMode);
        f.widescreen = list(NavField::Widescreen);
        return f;
    });
}

// The values fill NavCiStates by position, so their order matters. The limits 2, 4, 5 and 7 also
// appear in navMap's written ranges and must change together with them.
NavCiStates navStatesForCi(int ci) {
    return {ci >= 2, ci >= 2, ci >= 5, ci >= 7, ci >= 4, ci >= 6};
}

QByteArray readCodingCommand(quint16 offset, int length) {
    // The offset goes out high byte first: 0x0123 becomes 0x01, 0x23.
    return diag::command(diag::kReadCoding, offset >> 8, offset & 0xFF, length);
}

QByteArray writeCodingCommand(quint16 offset) { return diag::command(diag::kWriteCoding, offset >> 8, offset & 0xFF); }

QByteArray codingReadData(const QByteArray& reply, int length) {
    // Four bytes before the data and one after: 13 data bytes make an 18-byte reply.
    const int shape = length + 5;
    CheckResponse(reply, shape);
    if (reply.size() != shape) CheckResponse(QByteArray());  // the reply to something else
    return reply.mid(4, length);
}

bool readBackHolds(const QByteArray& reply, int length, const QByteArray& written) {
    // The reply must have the exact size for `length`, but only the bytes written are compared.
    // Anything the module returns after them does not affect the result.
    return reply.size() == length + 5 && reply.mid(4, written.size()) == written;
}

QString readBackReply(const QByteArray& data) { return builtReadBackReply(dev::kGt, dev::kTester, data); }

}  // namespace qm::nav
