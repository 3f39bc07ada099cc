/*
 * Supplies the building blocks of the light-module maps and picks the right one per variant
 * family. The set-up helpers turn a control, a block position and coding indexes into entries for
 * the shared engine, and lampGroupSetups expands one lamp row into its Cold, Warm and CC boxes.
 * The family functions are plain lookups that hold no state of their own.
 */
#include "coding/lcm/CodingMapEngine.h"

#include "bus/Frame.h"
#include "frame/core/QmError.h"

namespace qm::lcm {

coding::BitSetup bitSetup(ControlKey control, int block, int offset, quint8 mask, bool inverted, CiSet shown) {
    return bitSetup(control, block, offset, mask, inverted, shown, shown, shown);
}

coding::BitSetup bitSetup(ControlKey control, int block, int offset, quint8 mask, bool inverted, CiSet shown,
                          CiSet enabled, CiSet written) {
    coding::BitSetup s;
    s.control = control;
    s.parts = {{block, offset, mask}};
    s.inverted = inverted;
    s.shown = shown;
    s.enabled = enabled;
    s.written = written;
    return s;
}

coding::ValueSetup valueSetup(ControlKey control, int block, int offset, quint8 mask, coding::ValueCodec codec,
                              CiSet shown, CiSet enabled, CiSet written) {
    return {control, {block, offset, mask}, codec, shown, enabled, written};
}

std::vector<coding::BitSetup> lampGroupSetups(int block, const std::vector<LampGroupRow>& rows) {
    std::vector<coding::BitSetup> setups;
    const std::pair<LcmControl, int> columns[] = {{ChkCold, kColdGroup}, {ChkWarm, kWarmGroup}, {ChkCC, kCcGroup}};
    for (const auto& [control, group] : columns) {
        for (const LampGroupRow& row : rows) {
            // A CC-only row must get no Cold or Warm set-up, or those boxes would be tied to bits
            // the row does not own.
            if (row.ccOnly && control != ChkCC) continue;
            coding::BitSetup s;
            s.control = key(control, row.row);
            // All bits of a row become parts of one set-up. A bit given as (1, 0x04) lands at
            // offset 1 for Cold, 5 for Warm and 9 for CC.
            for (const auto& [byte, mask] : row.bits) s.parts.push_back({block, group + byte, mask});
            s.shown = s.enabled = s.written = row.codingIndexes;
            setups.push_back(std::move(s));
        }
    }
    return setups;
}

bool CheckLorRLampActive(const QByteArray& LampCheckString, int Byte1, int Bit1, int Byte2, int Bit2) {
    return chain(u"CheckLorRLampActive", [&] {
        const auto bitOn = [&LampCheckString](int byte, int bit) {
            // Checked before the array access. Byte 2, bit 3 tests mask 0x04 of the second byte.
            if (byte < 1 || byte > LampCheckString.size() || bit < 1 || bit > 8) raiseError(err::InvalidCall);
            return isBitSet(quint8(LampCheckString[byte - 1]), bit - 1);
        };
        // The second position is looked at, and range-checked, only when the first bit is clear;
        // Byte2 of 0 means there is none.
        return bitOn(Byte1, Bit1) || (Byte2 > 0 && bitOn(Byte2, Bit2));
    });
}

// The sets do not overlap, so a coding index belongs to one family at most; 25, 30 and 33, for
// example, are in none.
CiSet familyCodingIndexes(LcmFamily family) {
    switch (family) {
    case LcmFamily::LcmGroup: return CiSet{3, 11} | CiSet::range(14, 19);
    case LcmFamily::LcmIV: return CiSet{12, 13} | CiSet::range(20, 24);
    case LcmFamily::Lsz: return CiSet::range(26, 29);
    case LcmFamily::Lsz2: return CiSet{5, 31, 32, 34, 35, 36, 37};
    }
    return {};
}

const coding::CodingMapTable& lcmMapTable(LcmFamily family) {
    switch (family) {
    case LcmFamily::LcmGroup: return lcmGroupMap();
    case LcmFamily::LcmIV: return lcm4Map();
    case LcmFamily::Lsz: return lszMap();
    case LcmFamily::Lsz2: return lsz2Map();
    }
    // Reached only by a value outside the enum; a reference has to refer to some table.
    return lcmGroupMap();
}

FamilyLook familyLook(LcmFamily family) {
    switch (family) {
    case LcmFamily::Lsz: return {true, false, {2, 12}};
    case LcmFamily::Lsz2: return {false, true, {2, 12}};
    case LcmFamily::LcmGroup:
    case LcmFamily::LcmIV: break;
    }
    return {};
}

}  // namespace qm::lcm
