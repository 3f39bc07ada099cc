#pragma once
// The light-module window's coding maps: its controls as the shared coding-map engine knows them, the lamp
// groups (three groups of four bytes, Cold, Warm and CC, a lamp row owning the same bits in each), one table per
// variant family, and what a family shows beyond its table.
#include "coding/CodingMap.h"
#include "coding/lcm/LcmVariants.h"

#include <QByteArray>

#include <utility>
#include <vector>

namespace qm::lcm {

using coding::CiSet;
using coding::ControlKey;
using LcmControlState = coding::MapControlState;
using LcmPanel = coding::ControlPanel;

inline constexpr int kLampRows = 19;
inline constexpr int kFmhRows = 12;

// The coding controls of the window; the arrays take the row as index.
enum LcmControl : int {
    ChkCold,
    ChkWarm,
    ChkCC,
    ChkFMH,
    ChkTagfahrlichtEce,
    ChkTagfahrlichtDan,
    ChkAlAlsDrl,
    ChkDrlBlinkers,
    ChkGedFlAlsDrl,
    ChkDrlAbschaltung,
    ChkFlUndNswNichtGleichz,
    TxtFlDimmingValue,
    CboDrlFlDimming,
    CboWarnBlinker,
    CboFmhTime,
};

constexpr ControlKey key(LcmControl control, int index = 0) { return {control, index}; }

// The bit groups of the lamp-monitoring columns within one block: Cold at byte 0, Warm at 4, CC at 8.
inline constexpr int kColdGroup = 0;
inline constexpr int kWarmGroup = 4;
inline constexpr int kCcGroup = 8;

// One lamp row's bits within a group, as (byte in the group, mask) pairs, for some coding indexes.
struct LampGroupRow {
    int row = 0;
    std::vector<std::pair<int, quint8>> bits;
    CiSet codingIndexes;
    bool ccOnly = false;  // the row has no Cold or Warm bits
};

// A box ticked for a set bit (plain) or for a clear one (inverted).
constexpr bool kPlain = false;
constexpr bool kInverted = true;

// A set-up over one byte, shown, open and written for the same coding indexes unless `enabled` (open to the
// user) and `written` narrow them.
coding::BitSetup bitSetup(ControlKey control, int block, int offset, quint8 mask, bool inverted, CiSet shown);
coding::BitSetup bitSetup(ControlKey control, int block, int offset, quint8 mask, bool inverted, CiSet shown,
                          CiSet enabled, CiSet written);
coding::ValueSetup valueSetup(ControlKey control, int block, int offset, quint8 mask, coding::ValueCodec codec,
                              CiSet shown, CiSet enabled, CiSet written);

// The three check boxes' set-ups of the rows, plain, on `block`.
std::vector<coding::BitSetup> lampGroupSetups(int block, const std::vector<LampGroupRow>& rows);

// True when bit `Bit1` (1 = lowest) of byte `Byte1` (1 = first) of the group is set, or, with `Byte2` above 0,
// bit `Bit2` of byte `Byte2`. A position beyond the group raises 5. Source "CheckLorRLampActive.".
bool CheckLorRLampActive(const QByteArray& LampCheckString, int Byte1, int Bit1, int Byte2, int Bit2);

// The coding indexes of each family.
CiSet familyCodingIndexes(LcmFamily family);

// The family tables.
const coding::CodingMapTable& lcmGroupMap();
const coding::CodingMapTable& lcm4Map();
const coding::CodingMapTable& lszMap();
const coding::CodingMapTable& lsz2Map();
// The table of a family.
const coding::CodingMapTable& lcmMapTable(LcmFamily family);

// What a family shows beyond its table.
struct FamilyLook {
    bool warmColumnHidden = false;  // LSZ has no warm monitoring
    bool dimmingCombo = false;      // LSZ2: the dimming list instead of the percent box
    std::vector<int> noteRows;      // rows shown as not supported, with their note
};
FamilyLook familyLook(LcmFamily family);

}  // namespace qm::lcm
