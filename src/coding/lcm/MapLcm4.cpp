// The coding map of LCM_IV (coding indexes 12, 13 and 20 to 24): lamp monitoring in the three groups of block 3,
// warning blinker, DRL options, dimmed high beam and follow-me-home in block 0. Two layouts: 12 and 13, and 20 to
// 24 (22 among them).
#include "coding/lcm/CodingMapEngine.h"

namespace qm::lcm {

namespace {
using coding::BitSetup;
using coding::ValueCodec;

coding::CodingMapTable buildLcm4Map() {
    const CiSet all = familyCodingIndexes(LcmFamily::LcmIV);
    const CiSet early = CiSet{12, 13};
    const CiSet late = CiSet::range(20, 24);

    coding::CodingMapTable t;
    // Lamp row 18 has no bits: its CC box stays closed.
    const std::vector<LampGroupRow> lamps = {
        {0, {{0, 0x18}}, all},
        {1, {{1, 0x06}}, all},
        {2, {{0, 0x80}, {1, 0x08}}, all},
        {3, {{3, 0x01}, {2, 0x01}}, all},
        {4, {{2, 0x84}}, all},
        {5, {{0, 0x20}, {1, 0x80}}, all},
        {7, {{1, 0x20}, {2, 0x40}}, all},
        {8, {{0, 0x40}, {2, 0x20}}, all},
        {10, {{2, 0x0A}}, all},
        {11, {{0, 0x01}}, all},
        {12, {{1, 0x01}}, early},
        {12, {{1, 0x01}, {3, 0x02}}, late},
        {14, {{0, 0x02}}, early},
        {14, {{2, 0x10}}, late},
        {15, {{0, 0x04}}, early},
        {15, {{1, 0x10}}, late},
        {16, {{0, 0x06}}, late},
        {17, {{1, 0x40}}, all},
    };
    t.bits = lampGroupSetups(3, lamps);
    auto& b = t.bits;

    b.push_back(bitSetup(key(CboWarnBlinker), 0, 5, 0x01, kPlain, all));
    b.push_back(bitSetup(key(ChkGedFlAlsDrl), 0, 19, 0x08, kPlain, all));
    BitSetup dimmedFlag = bitSetup(key(ChkGedFlAlsDrl), 0, 14, 0x80, kPlain, {}, {}, all);
    dimmedFlag.showsValue = false;  // the dimmed high beam's flag in the level byte
    b.push_back(dimmedFlag);
    b.push_back(bitSetup(key(ChkAlAlsDrl), 0, 19, 0x04, kPlain, all));
    b.push_back(bitSetup(key(ChkTagfahrlichtEce), 0, 19, 0x02, kPlain, all));
    b.push_back(bitSetup(key(ChkFlUndNswNichtGleichz), 0, 19, 0x01, kPlain, all));
    b.push_back(bitSetup(key(ChkTagfahrlichtDan), 0, 22, 0x80, kPlain, all, {}, {}));  // shown, never written

    // Follow me home, block 0: byte 27 bit 7 is the rear fog lamps' on 12 and 13.
    b.push_back(bitSetup(key(ChkFMH, 10), 0, 27, 0x80, kPlain, early));
    b.push_back(bitSetup(key(ChkFMH, 11), 0, 27, 0x80, kPlain, late));
    const std::pair<int, quint8> byte27[] = {{0, 0x40}, {2, 0x20}, {8, 0x10}, {5, 0x08},
                                             {4, 0x04}, {6, 0x02}, {1, 0x01}};
    for (const auto& [row, mask] : byte27) b.push_back(bitSetup(key(ChkFMH, row), 0, 27, mask, kPlain, all));
    b.push_back(bitSetup(key(ChkFMH, 10), 0, 28, 0x04, kPlain, late));
    b.push_back(bitSetup(key(ChkFMH, 9), 0, 28, 0x02, kPlain, all));

    // The level is shown only: the module's own value stays.
    t.values.push_back(valueSetup(key(TxtFlDimmingValue), 0, 14, 0x7F, ValueCodec::Percent, all, {}, {}));
    t.values.push_back(valueSetup(key(CboFmhTime), 0, 26, 0xFF, ValueCodec::TimeNumber, all, all, all));
    return t;
}
}  // namespace

const coding::CodingMapTable& lcm4Map() {
    static const coding::CodingMapTable table = buildLcm4Map();
    return table;
}

}  // namespace qm::lcm
