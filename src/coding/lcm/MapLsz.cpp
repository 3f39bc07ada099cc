// The coding map of the light switch centre LSZ (coding indexes 26 to 29): everything in block 0. Every lamp box
// is inverted (ticked for a clear bit); LSZ has no warm monitoring.
#include "coding/lcm/CodingMapEngine.h"

#include <tuple>

namespace qm::lcm {

namespace {
using coding::BitSetup;
using coding::ValueCodec;

coding::CodingMapTable buildLszMap() {
    const CiSet all = familyCodingIndexes(LcmFamily::Lsz);
    coding::CodingMapTable t;
    auto& b = t.bits;

    // Cold monitoring; rows 3, 10 and 0 are shown and written at byte 6 bits 7, 6 and 5.
    const std::tuple<int, int, quint8> cold[] = {{13, 1, 0x20}, {11, 1, 0x10}, {7, 1, 0x08}, {5, 1, 0x04},
                                                 {16, 1, 0x01}, {3, 6, 0x80},  {10, 6, 0x40}, {0, 6, 0x20},
                                                 {1, 6, 0x04}};
    for (const auto& [row, offset, mask] : cold) b.push_back(bitSetup(key(ChkCold, row), 0, offset, mask, kInverted, all));
    const std::tuple<int, int, quint8> checkControl[] = {{6, 2, 0x10},  {0, 2, 0x08},  {1, 2, 0x04},  {5, 2, 0x02},
                                                         {7, 2, 0x01},  {18, 3, 0x40}, {11, 3, 0x10}, {16, 3, 0x04},
                                                         {15, 3, 0x02}, {14, 3, 0x01}};
    for (const auto& [row, offset, mask] : checkControl)
        b.push_back(bitSetup(key(ChkCC, row), 0, offset, mask, kInverted, all));
    // Row 3's check-control bit, and row 10 showing the same bit, are shown only.
    b.push_back(bitSetup(key(ChkCC, 3), 0, 2, 0x20, kInverted, all, {}, {}));
    b.push_back(bitSetup(key(ChkCC, 10), 0, 2, 0x20, kInverted, all, {}, {}));

    // Options: warning blinker and ECE at byte 5, where they are shown; the dimmed high beam is shown only.
    b.push_back(bitSetup(key(CboWarnBlinker), 0, 5, 0x01, kPlain, all));
    b.push_back(bitSetup(key(ChkTagfahrlichtEce), 0, 5, 0x02, kPlain, all));
    b.push_back(bitSetup(key(ChkGedFlAlsDrl), 0, 5, 0x80, kPlain, {27, 28, 29}, {}, {}));

    // Follow me home, byte 11.
    const std::tuple<int, quint8, bool> followMeHome[] = {{11, 0x80, kPlain},    {0, 0x40, kPlain},
                                                          {2, 0x20, kPlain},     {8, 0x10, kInverted},
                                                          {5, 0x08, kInverted},  {4, 0x04, kInverted},
                                                          {6, 0x02, kInverted},  {1, 0x01, kInverted}};
    for (const auto& [row, mask, inverted] : followMeHome)
        b.push_back(bitSetup(key(ChkFMH, row), 0, 11, mask, inverted, all));
    t.values.push_back(valueSetup(key(CboFmhTime), 0, 15, 0xFF, ValueCodec::TimeNumber, all, all, all));
    return t;
}
}  // namespace

const coding::CodingMapTable& lszMap() {
    static const coding::CodingMapTable table = buildLszMap();
    return table;
}

}  // namespace qm::lcm
