// The coding map of the light switch centre LSZ2 (coding indexes 5, 31, 32 and 34 to 37): lamp monitoring in the
// three groups of block 1, DRL options, warning blinker, dimmed high beam and follow-me-home in block 2, one
// follow-me-home bit in block 1 and one in block 5. Every box is plain.
#include "coding/lcm/CodingMapEngine.h"

namespace qm::lcm {

namespace {
using coding::ValueCodec;

coding::CodingMapTable buildLsz2Map() {
    const CiSet all = familyCodingIndexes(LcmFamily::Lsz2);
    const CiSet tailLamp3 = all.without({5, 31});  // the older ones show the bit but have no written one

    coding::CodingMapTable t;
    const std::vector<LampGroupRow> lamps = {
        {0, {{1, 0x06}}, all},
        {1, {{1, 0x30}}, all},
        {3, {{0, 0x60}}, all},
        {4, {{2, 0x30}}, all},
        {5, {{0, 0x02}, {1, 0x08}}, all},
        {7, {{1, 0x40}, {2, 0x02}}, all},
        {8, {{1, 0x80}}, all},
        {9, {{0, 0x04}, {1, 0x01}}, all},
        {10, {{2, 0x0C}}, all},
        {11, {{2, 0x01}}, all},
        {14, {{0, 0x80}}, all},
        {15, {{3, 0x02}}, all, true},
        {16, {{0, 0x18}}, all},
        {17, {{0, 0x01}}, all},
        {18, {{3, 0x80}}, all, true},
    };
    t.bits = lampGroupSetups(1, lamps);
    auto& b = t.bits;

    b.push_back(bitSetup(key(ChkTagfahrlichtEce), 2, 3, 0x10, kPlain, all));
    b.push_back(bitSetup(key(ChkGedFlAlsDrl), 2, 5, 0x08, kPlain, all));
    b.push_back(bitSetup(key(ChkDrlBlinkers), 2, 5, 0x04, kPlain, all));

    const std::pair<int, quint8> byte13[] = {{11, 0x80}, {8, 0x40}, {2, 0x20}, {4, 0x10},
                                             {5, 0x08},  {0, 0x04}, {6, 0x02}, {1, 0x01}};
    for (const auto& [row, mask] : byte13) b.push_back(bitSetup(key(ChkFMH, row), 2, 13, mask, kPlain, all));
    b.push_back(bitSetup(key(ChkFMH, 3), 5, 0, 0x04, kPlain, all));
    b.push_back(bitSetup(key(ChkFMH, 7), 1, 27, 0x20, kPlain, all, tailLamp3, tailLamp3));

    t.values.push_back(valueSetup(key(CboWarnBlinker), 2, 5, 0x30, ValueCodec::ComboIndex, all, all, all));
    t.values.push_back(valueSetup(key(CboDrlFlDimming), 2, 7, 0xFF, ValueCodec::ComboItemData, all, all, all));
    t.values.push_back(valueSetup(key(CboFmhTime), 2, 12, 0xFF, ValueCodec::TimeNumber, all, all, all));
    return t;
}
}  // namespace

const coding::CodingMapTable& lsz2Map() {
    static const coding::CodingMapTable table = buildLsz2Map();
    return table;
}

}  // namespace qm::lcm
