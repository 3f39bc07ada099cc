/*
 * Translates between the raw bytes of coding blocks and a panel of control states, driven in both
 * directions by one table of set-ups. showCodingMap decodes the blocks into the panel and clears
 * the touched flags; after the user's edits, writeCodingMap encodes the panel back into blocks.
 * Between the two, markChangedSince can work out the touched flags by comparison, and
 * firstUnwritableValue finds an entry that writeCodingMap might refuse. The functions keep no
 * state of their own: what was edited lives only in the touched flags, so showing again before
 * writing loses the edits. Both directions share the same position check, mask shift and percent
 * conversion.
 */
#include "coding/CodingMap.h"

#include "frame/core/QmError.h"
#include "frame/core/Rounding.h"

#include <algorithm>
#include <bit>
#include <set>

namespace qm::coding {

namespace {
constexpr int kMaxPercent = 50;
constexpr int kMaxLevel = 127;

// The distance from bit 0 to the mask's lowest set bit: 0x30 gives 4. An empty mask is caught
// first because countr_zero would return 32 for it, and shifting an int that far is undefined.
int shiftOf(quint8 mask) { return mask == 0 ? 0 : std::countr_zero(unsigned(mask)); }

bool hasByte(const CodingBlocks& blocks, const BitPart& part) {
    return part.block >= 0 && part.block < blocks.size() && part.offset >= 0 &&
           part.offset < blocks[part.block].size();
}

// Does no range check itself, so hasByte must have accepted the part first.
quint8 byteAt(const CodingBlocks& blocks, const BitPart& part) {
    return quint8(blocks[part.block][part.offset]);
}

// A whole number written only with digits, at most `maximum`.
std::optional<int> plainNumber(const QString& text, int maximum) {
    const QString t = text.trimmed();
    // Three characters are enough for a byte and keep toInt far from overflow. Signs, decimal
    // points and inner spaces fail the digit test below, while leading zeros pass: "007" gives 7.
    if (t.isEmpty() || t.size() > 3) return std::nullopt;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return std::nullopt;
    const int value = t.toInt();
    if (value > maximum) return std::nullopt;
    return value;
}

// Raises 5 when a byte that a set-up selected by `wanted` needs lies beyond its block.
template <class Wanted>
void checkPositions(const CodingMapTable& table, const CodingBlocks& blocks, Wanted&& wanted) {
    // Only looks and raises, so a caller that runs it first has changed nothing when a position
    // turns out to be missing.
    for (const BitSetup& s : table.bits) {
        if (!wanted(s.shown, s.written, s.showsValue)) continue;
        for (const BitPart& part : s.parts)
            if (!hasByte(blocks, part)) raiseError(err::InvalidCall);
    }
    for (const ValueSetup& s : table.values)
        if (wanted(s.shown, s.written, true) && !hasByte(blocks, s.at)) raiseError(err::InvalidCall);
}
}  // namespace

QList<int> CiSet::numbers() const {
    QList<int> out;
    for (int n = 0; n < 128; ++n)
        if (contains(n)) out.append(n);
    return out;
}

// Level 127 gives 49.8 and shows as 50; level 0xFF shows the same, since bit 7 is masked off.
int percentOfLevel(quint8 level) { return qRound((level & 0x7F) * 100.0 / 255.0); }

quint8 levelOfPercent(int percent) {
    // 10 % is 25.5 and becomes 26, which shows as 10 again. 50 % is 127.5 and rounds to 128, so
    // the clamp is what keeps it at 127 and out of bit 7.
    return quint8(std::clamp<qint64>(roundHalfEven(percent * 255 / 100.0), 0, kMaxLevel));
}

void showCodingMap(const CodingMapTable& table, int ci, const CodingBlocks& blocks, ControlPanel& panel) {
    // When short blocks are allowed this check is skipped, and the hasByte tests in the loops
    // below pass over the set-ups that do not fit.
    if (!table.shortBlocksShowLess) {
        checkPositions(table, blocks, [ci](const CiSet& shown, const CiSet&, bool showsValue) {
            return showsValue && shown.contains(ci);
        });
    }
    const auto inBlocks = [&blocks](const std::vector<BitPart>& parts) {
        return std::all_of(parts.begin(), parts.end(),
                           [&blocks](const BitPart& part) { return hasByte(blocks, part); });
    };

    // The first set-up in table order that can show a control claims it, bit set-ups before value
    // set-ups; later ones for the same control are ignored.
    std::set<ControlKey> shownControls;
    for (auto& [key, control] : panel) control.touched = false;

    for (const BitSetup& s : table.bits) {
        // Tested before the control is claimed, so a set-up whose byte is missing leaves the
        // control free for a later set-up that fits.
        if (!s.showsValue || !s.shown.contains(ci) || !inBlocks(s.parts)) continue;
        const auto found = panel.find(s.control);
        if (found == panel.end() || !shownControls.insert(s.control).second) continue;
        int on = 0;
        int total = 0;
        for (const BitPart& part : s.parts) {
            // Flipping the byte first lets the counting treat both polarities alike. With mask
            // 0x0C, byte 0x04 has one of two bits on and gives grey; inverted, byte 0x00 has both
            // on and gives checked.
            const quint8 bits = s.inverted ? quint8(~byteAt(blocks, part)) : byteAt(blocks, part);
            on += std::popcount(unsigned(bits & part.mask));
            total += std::popcount(unsigned(part.mask));
        }
        MapControlState& c = found->second;
        if (c.kind == ControlState::ComboBox) {
            // A list has no grey state, so a group with only some bits on selects item 0, just
            // like one with none.
            c.comboIndex = on == total ? 1 : 0;
            c.text = c.itemTexts.value(c.comboIndex);
        } else {
            c.check = on == total ? ControlState::Checked : on == 0 ? ControlState::Unchecked : ControlState::Grey;
        }
        c.enabled = s.enabled.contains(ci);
    }

    for (const ValueSetup& s : table.values) {
        if (!s.shown.contains(ci) || !hasByte(blocks, s.at)) continue;
        const auto found = panel.find(s.control);
        if (found == panel.end() || !shownControls.insert(s.control).second) continue;
        MapControlState& c = found->second;
        const int value = byteAt(blocks, s.at) & s.at.mask;
        switch (s.codec) {
        case ValueCodec::ComboIndex:
        case ValueCodec::ComboIndexFromOne: {
            // With mask 0x30, byte 0x20 shifts down to 2: item 2, or item 1 when counting from
            // one. An index past the end of the list becomes -1, no selection.
            const int index = (value >> shiftOf(s.at.mask)) - (s.codec == ValueCodec::ComboIndexFromOne ? 1 : 0);
            c.comboIndex = index < c.itemTexts.size() ? index : -1;
            c.text = c.itemTexts.value(c.comboIndex);
            break;
        }
        case ValueCodec::ComboItemData:
        case ValueCodec::ComboShiftedData:
        case ValueCodec::TimeNumber:
            // A value no item stands for selects none, so that no other item's value is written for it.
            c.comboIndex = int(c.itemData.indexOf(s.codec == ValueCodec::ComboShiftedData
                                                      ? value >> shiftOf(s.at.mask)
                                                      : value));
            c.text = c.comboIndex >= 0 ? c.itemTexts.value(c.comboIndex)
                     : s.codec == ValueCodec::TimeNumber ? QString::number(value)
                                                         : QString();
            break;
        case ValueCodec::Percent: c.text = QString::number(percentOfLevel(quint8(value))); break;
        }
        c.enabled = s.enabled.contains(ci);
    }

    // Runs last because only now is it known which controls no set-up claimed.
    for (auto& [key, control] : panel)
        if (!shownControls.contains(key)) control.enabled = false;
}

std::optional<int> writableValue(const ValueSetup& setup, const MapControlState& c) {
    switch (setup.codec) {
    case ValueCodec::ComboIndex:
    case ValueCodec::ComboIndexFromOne: {
        const int value = c.comboIndex + (setup.codec == ValueCodec::ComboIndexFromOne ? 1 : 0);
        // The value must fit the mask: 0x30 holds 0 to 3, so index 3 counted from one would need 4
        // and is refused.
        if (c.comboIndex < 0 || value > (setup.at.mask >> shiftOf(setup.at.mask))) return std::nullopt;
        return value;
    }
    case ValueCodec::ComboItemData:
    case ValueCodec::ComboShiftedData:
        if (c.comboIndex < 0 || c.comboIndex >= c.itemData.size()) return std::nullopt;
        return c.itemData[c.comboIndex];
    case ValueCodec::TimeNumber: {
        // Goes by the text rather than the selection, since the user may have typed it. An item's
        // text wins over reading the same text as a number.
        const QString text = c.text.trimmed();
        const int item = int(c.itemTexts.indexOf(text));
        if (item >= 0 && item < c.itemData.size()) return c.itemData[item];
        return plainNumber(text, setup.at.mask);
    }
    // Returns the percentage itself; writeCodingMap turns it into a level.
    case ValueCodec::Percent: return plainNumber(c.text, kMaxPercent);
    }
    return std::nullopt;
}

void copyWrittenBits(const CodingMapTable& table, int ci, const CodingBlocks& from, CodingBlocks& blocks) {
    // Copies the raw bits, so inversion and codecs play no part, and neither do the touched flags.
    const auto copy = [&](const BitPart& part) {
        if (!hasByte(from, part) || !hasByte(blocks, part)) raiseError(err::InvalidCall);
        blocks[part.block] = setByteInCodingData(blocks[part.block], part.offset, part.mask, byteAt(from, part));
    };
    for (const BitSetup& s : table.bits)
        if (s.written.contains(ci))
            for (const BitPart& part : s.parts) copy(part);
    for (const ValueSetup& s : table.values)
        if (s.written.contains(ci)) copy(s.at);
}

std::optional<ControlKey> firstUnshownValue(const CodingMapTable& table, int ci, const CodingBlocks& blocks,
                                            const ControlPanel& panel) {
    for (const ValueSetup& s : table.values) {
        // Bits that are all 0 are passed over, since counting from one they properly stand for no
        // selection.
        if (!s.shown.contains(ci) || !hasByte(blocks, s.at) || (byteAt(blocks, s.at) & s.at.mask) == 0) continue;
        const auto found = panel.find(s.control);
        if (found != panel.end() && found->second.kind == ControlState::ComboBox && found->second.comboIndex < 0)
            return s.control;
    }
    return std::nullopt;
}

void markChangedSince(ControlPanel& panel, const ControlPanel& shown) {
    for (auto& [key, control] : panel) {
        const auto was = shown.find(key);
        // The flag is assigned afresh, so a control changed and then set back to what it showed
        // counts as untouched.
        control.touched = was == shown.end() || control.check != was->second.check ||
                          control.comboIndex != was->second.comboIndex ||
                          (control.kind == ControlState::Other && control.text != was->second.text);
    }
}

std::optional<ControlKey> firstUnwritableValue(const CodingMapTable& table, const ControlPanel& panel) {
    // Takes no coding index: a touched control is reported even if its set-up would not be written
    // for the current one.
    for (const ValueSetup& s : table.values) {
        const auto found = panel.find(s.control);
        if (found != panel.end() && found->second.touched && !writableValue(s, found->second)) return s.control;
    }
    return std::nullopt;
}

void writeCodingMap(const CodingMapTable& table, int ci, CodingBlocks& blocks, const ControlPanel& panel,
                    WriteRule rule) {
    checkPositions(table, blocks, [ci](const CiSet&, const CiSet& written, bool) { return written.contains(ci); });
    const auto touched = [&panel](const ControlKey& key) -> const MapControlState* {
        const auto found = panel.find(key);
        return found != panel.end() && found->second.touched ? &found->second : nullptr;
    };
    // A pass of its own before the first byte is changed, so that a bad value further down the
    // table cannot leave the blocks half written.
    for (const ValueSetup& s : table.values)
        if (s.written.contains(ci) && touched(s.control) && !writableValue(s, *touched(s.control)))
            raiseError(err::InvalidCall);
    // The control a set-up writes: a touched one, or under the every-shown rule any that holds a value.
    const auto writer = [&](const ControlKey& key) -> const MapControlState* {
        if (const MapControlState* c = touched(key)) return c;
        if (rule != WriteRule::EveryShownControl) return nullptr;
        const auto found = panel.find(key);
        return found == panel.end() ? nullptr : &found->second;
    };

    for (const BitSetup& s : table.bits) {
        if (!s.written.contains(ci)) continue;
        const MapControlState* c = writer(s.control);
        if (!c) continue;
        const bool list = c->kind == ControlState::ComboBox;
        // Reached untouched only under the every-shown rule: a list without selection or a grey
        // box has no single value to give, so its bits stay.
        if (!c->touched && (list ? c->comboIndex < 0 : c->check == ControlState::Grey)) continue;
        const ControlState state = list ? ControlState::comboBox(c->comboIndex) : ControlState::checkBox(c->check);
        for (const BitPart& part : s.parts)
            blocks[part.block] = setBitInCodingData(blocks[part.block], part.offset, part.mask, state, s.inverted);
    }
    for (const ValueSetup& s : table.values) {
        if (!s.written.contains(ci)) continue;
        const MapControlState* c = writer(s.control);
        if (!c) continue;
        const std::optional<int> writable = writableValue(s, *c);
        if (!writable) continue;  // untouched: checked above for a touched one
        int value = *writable;
        // These codecs yield a number counted from bit 0, which has to move up to the mask: index
        // 2 under mask 0x30 becomes 0x20. Item data and times were matched against the unshifted
        // bits when shown, so they are already in place.
        if (s.codec == ValueCodec::ComboIndex || s.codec == ValueCodec::ComboShiftedData ||
            s.codec == ValueCodec::ComboIndexFromOne)
            value <<= shiftOf(s.at.mask);
        if (s.codec == ValueCodec::Percent) value = levelOfPercent(value);
        blocks[s.at.block] = setByteInCodingData(blocks[s.at.block], s.at.offset, s.at.mask, quint8(value));
    }
}

}  // namespace qm::coding
