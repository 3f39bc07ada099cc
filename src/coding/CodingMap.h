#pragma once
// Coding maps as data: each control of a coding window bound to the bits or the byte of a coding block it stands
// for, with the coding indexes for which it is shown, open to the user and written. The show step and the write
// step run over the same set-ups, so a control is always written where it was shown from. The write step changes
// what its rule takes, by default only what the user changed since the last show: a control left alone keeps the
// bits as the device gave them, and every bit that no control stands for is written back as read. Widget-free:
// the window hands in the state of its controls and takes back what the show step set.
#include "bus/CodingData.h"
#include "frame/core/ControlState.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <compare>
#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

namespace qm::coding {

// A set of coding index numbers (0 to 127).
class CiSet {
public:
    constexpr CiSet() = default;
    constexpr CiSet(std::initializer_list<int> numbers) {
        for (int n : numbers) add(n);
    }
    static constexpr CiSet range(int first, int last) {
        CiSet s;
        for (int n = first; n <= last; ++n) s.add(n);
        return s;
    }
    constexpr bool contains(int n) const { return n >= 0 && n < 128 && (words_[n / 64] >> (n % 64)) & 1u; }
    constexpr bool empty() const { return words_[0] == 0 && words_[1] == 0; }
    constexpr CiSet operator|(const CiSet& o) const { return CiSet(words_[0] | o.words_[0], words_[1] | o.words_[1]); }
    constexpr CiSet operator&(const CiSet& o) const { return CiSet(words_[0] & o.words_[0], words_[1] & o.words_[1]); }
    constexpr CiSet without(const CiSet& o) const { return CiSet(words_[0] & ~o.words_[0], words_[1] & ~o.words_[1]); }
    constexpr bool contains(const CiSet& o) const { return o.without(*this).empty(); }
    constexpr bool operator==(const CiSet&) const = default;
    QList<int> numbers() const;

private:
    constexpr CiSet(quint64 low, quint64 high) : words_{low, high} {}
    constexpr void add(int n) {
        if (n >= 0 && n < 128) words_[n / 64] |= quint64(1) << (n % 64);
    }
    quint64 words_[2] = {0, 0};
};

// The controls as the map reads and sets them (frame/core/ControlState.h).
using qm::ControlKey;
using qm::ControlPanel;
using MapControlState = qm::ControlValue;

// The bits of one byte of one block.
struct BitPart {
    int block = 0;
    int offset = 0;  // from 0
    quint8 mask = 0;
};

// A check box (or a two-item combo box) over one or more bit groups. A check box is ticked when every bit is on,
// unticked when none is, and grey when only some are; with `inverted` a bit is on when it is 0.
struct BitSetup {
    ControlKey control;
    std::vector<BitPart> parts;
    bool inverted = false;
    CiSet shown;    // the control shows these bits for these coding indexes
    CiSet enabled;  // ... and is open to the user for these (part of `shown`)
    CiSet written;  // the write step writes the bits for these (covers `enabled`)
    bool showsValue = true;  // false: a second place the control writes, beside the one it is shown from
};

// How a whole value sits in its bits.
enum class ValueCodec {
    ComboIndex,     // the masked bits, shifted down, are the list index
    ComboItemData,  // the masked bits are the selected item's data
    ComboShiftedData,  // the masked bits, shifted down, are the selected item's data
    ComboIndexFromOne,  // the masked bits, shifted down, are the list index + 1; 0 selects none
    TimeNumber,     // as ComboItemData in an editable combo: a value no item has is shown and written as its number
    Percent,        // a text box with 0 to 50 %: the level (0 to 127) is percent × 255 / 100, halves to even
};

struct ValueSetup {
    ControlKey control;
    BitPart at;
    ValueCodec codec = ValueCodec::ComboItemData;
    CiSet shown;
    CiSet enabled;
    CiSet written;
};

struct CodingMapTable {
    std::vector<BitSetup> bits;
    std::vector<ValueSetup> values;
    // A block shorter than a set-up's byte raises 5 in the show step (a block of fixed length); with this set the
    // set-up shows nothing instead (a device whose blocks come in several lengths) and its control is closed.
    bool shortBlocksShowLess = false;
};

// What the write step writes.
enum class WriteRule {
    TouchedControls,    // only what the user changed since the last show step
    EveryShownControl,  // every control the map writes for the coding index, as it stands (one with no value,
                        // a list without selection or a grey box, keeps its bits)
};

// Every control of the panel gets its value and enabled state from the set-ups of `ci`; a control no set-up
// shows for `ci` is disabled and keeps its value. Every touched flag is cleared. A block shorter than a byte
// that a set-up shows from raises 5 before anything changes.
void showCodingMap(const CodingMapTable& table, int ci, const CodingBlocks& blocks, ControlPanel& panel);

// Writes into `blocks` the controls the rule takes (by default what the user changed: each touched control) at
// the set-ups that write them for `ci`. Nothing else changes. A block shorter than a byte that a set-up of `ci`
// writes raises 5 before any change, whether or not its control is written, as does a touched value that cannot be
// written.
void writeCodingMap(const CodingMapTable& table, int ci, CodingBlocks& blocks, const ControlPanel& panel,
                    WriteRule rule = WriteRule::TouchedControls);

// Puts into `blocks` every bit a set-up writes for `ci` as `from` holds it: for a window whose controls left alone
// go back as the bytes the Read showed them from, not as the device holds them now.
void copyWrittenBits(const CodingMapTable& table, int ci, const CodingBlocks& from, CodingBlocks& blocks);

// The value a touched value control would write, or nothing when its text or selection cannot be written
// (a percentage outside 0-50, a time outside 0-255, text that is no whole number).
std::optional<int> writableValue(const ValueSetup& setup, const MapControlState& control);

// The first touched value control of the table whose value cannot be written.
std::optional<ControlKey> firstUnwritableValue(const CodingMapTable& table, const ControlPanel& panel);

// The first list a set-up of `ci` left without selection although its bits are not 0: a value the list cannot
// show (for a window whose Read must not go on with it).
std::optional<ControlKey> firstUnshownValue(const CodingMapTable& table, int ci, const CodingBlocks& blocks,
                                            const ControlPanel& panel);

// Each control touched when it no longer shows what it showed in `shown` (its check, selection or text): for a
// window that tells the user's changes by comparing with what its last Read showed. A control `shown` lacks is
// touched.
void markChangedSince(ControlPanel& panel, const ControlPanel& shown);

// The percentage (0 to 50) a level byte shows; bit 7 is not part of it.
int percentOfLevel(quint8 level);
// The level (0 to 127) written for a percentage.
quint8 levelOfPercent(int percent);

}  // namespace qm::coding
