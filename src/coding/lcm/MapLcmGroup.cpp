// The coding map of LM, LCM, LCM_A, LCM_II and LCM_III (coding indexes 3, 11 and 14 to 19): lamp monitoring,
// DRL options and warning blinker in block 0, check-control fields in block 18, follow-me-home in block 0.
#include "coding/lcm/CodingMapEngine.h"

#include <tuple>

namespace qm::lcm {

namespace {
using coding::BitSetup;
using coding::ValueCodec;

coding::CodingMapTable buildLcmGroupMap() {
    const CiSet all = familyCodingIndexes(LcmFamily::LcmGroup);
    const CiSet not11 = all.without({11});
    const CiSet checkControl = CiSet::range(14, 19);  // 3 and 11 have no check-control block
    const CiSet drl = CiSet{11, 17, 18, 19};
    const CiSet drlOpen = CiSet{17, 18, 19};
    const CiSet followMeHome = CiSet{11, 17, 18, 19};

    coding::CodingMapTable t;
    auto& b = t.bits;
    // Lamp monitoring, block 0. Coding index 11 shows warm rows 16 and 17 but has no written bits for them.
    const std::pair<int, quint8> warmByte1[] = {{12, 0x80}, {8, 0x20}, {2, 0x10}, {0, 0x08},
                                                {1, 0x04}, {5, 0x02}, {7, 0x01}};
    for (const auto& [row, mask] : warmByte1) b.push_back(bitSetup(key(ChkWarm, row), 0, 1, mask, kInverted, all));
    b.push_back(bitSetup(key(ChkWarm, 18), 0, 2, 0x40, kInverted, all));
    b.push_back(bitSetup(key(ChkWarm, 11), 0, 2, 0x10, kInverted, all));
    b.push_back(bitSetup(key(ChkWarm, 17), 0, 2, 0x08, kPlain, all, not11, not11));
    b.push_back(bitSetup(key(ChkWarm, 16), 0, 2, 0x04, kInverted, all, not11, not11));
    b.push_back(bitSetup(key(ChkWarm, 15), 0, 2, 0x02, kInverted, not11));
    b.push_back(bitSetup(key(ChkWarm, 14), 0, 2, 0x01, kInverted, not11));
    b.push_back(bitSetup(key(ChkCold, 3), 0, 5, 0x40, kPlain, all));
    const std::pair<int, quint8> coldByte5[] = {{10, 0x20}, {0, 0x10}, {2, 0x08}, {1, 0x04}};
    for (const auto& [row, mask] : coldByte5) b.push_back(bitSetup(key(ChkCold, row), 0, 5, mask, kInverted, all));

    // Check-control fields, block 18; row 16's field is shown and written at byte 4.
    const std::tuple<int, int, quint8> fields[] = {{16, 4, 0x0E}, {1, 5, 0x1C},  {5, 5, 0xE0},  {7, 6, 0x07},
                                                   {2, 6, 0x38},  {11, 7, 0x0E}, {18, 7, 0x70}, {0, 15, 0x07},
                                                   {12, 15, 0x38}};
    for (const auto& [row, offset, mask] : fields)
        b.push_back(bitSetup(key(ChkCC, row), 18, offset, mask, kPlain, checkControl));
    BitSetup row13 = bitSetup(key(ChkCC, 13), 18, 6, 0xC0, kPlain, checkControl);
    row13.parts.push_back({18, 7, 0x01});
    b.push_back(row13);

    // DRL and General options, block 0. Shown but closed where the family has the bit and the variant does not
    // offer it, so that it is written back as read.
    b.push_back(bitSetup(key(ChkGedFlAlsDrl), 0, 5, 0x02, kPlain, {16}));
    b.push_back(bitSetup(key(ChkGedFlAlsDrl), 0, 19, 0x08, kPlain, drl, drlOpen, drl));
    BitSetup dimmedFlag = bitSetup(key(ChkGedFlAlsDrl), 0, 14, 0x80, kPlain, {}, {}, drl);
    dimmedFlag.showsValue = false;  // the dimmed high beam's flag in the level byte
    b.push_back(dimmedFlag);
    b.push_back(bitSetup(key(ChkAlAlsDrl), 0, 19, 0x04, kPlain, drl, drlOpen, drl));
    b.push_back(bitSetup(key(ChkTagfahrlichtEce), 0, 19, 0x02, kPlain, drl, drlOpen, drl));
    b.push_back(bitSetup(key(ChkFlUndNswNichtGleichz), 0, 19, 0x01, kPlain, drl, drlOpen, drl));
    b.push_back(bitSetup(key(ChkTagfahrlichtDan), 0, 22, 0x80, kPlain, {11, 16, 18, 19}, {18, 19}, {11, 18, 19}));
    b.push_back(bitSetup(key(ChkDrlAbschaltung), 0, 29, 0x20, kPlain, {11}));
    b.push_back(bitSetup(key(CboWarnBlinker), 0, 5, 0x01, kPlain, all));

    // Follow me home, block 0: byte 27 bit 7 is the rear fog lamps' on coding index 11.
    b.push_back(bitSetup(key(ChkFMH, 10), 0, 27, 0x80, kPlain, {11}));
    b.push_back(bitSetup(key(ChkFMH, 11), 0, 27, 0x80, kPlain, {17, 18, 19}));
    const std::pair<int, quint8> byte27[] = {{0, 0x40}, {2, 0x20}, {8, 0x10}, {5, 0x08},
                                             {4, 0x04}, {6, 0x02}, {1, 0x01}};
    for (const auto& [row, mask] : byte27) b.push_back(bitSetup(key(ChkFMH, row), 0, 27, mask, kPlain, followMeHome));
    b.push_back(bitSetup(key(ChkFMH, 10), 0, 28, 0x04, kPlain, {18, 19}));
    b.push_back(bitSetup(key(ChkFMH, 9), 0, 28, 0x02, kPlain, {11, 18, 19}));

    t.values.push_back(valueSetup(key(TxtFlDimmingValue), 0, 14, 0x7F, ValueCodec::Percent, drl | CiSet{16}, drl, drl));
    t.values.push_back(valueSetup(key(CboFmhTime), 0, 26, 0xFF, ValueCodec::TimeNumber, followMeHome, followMeHome,
                                  followMeHome));
    return t;
}
}  // namespace

const coding::CodingMapTable& lcmGroupMap() {
    static const coding::CodingMapTable table = buildLcmGroupMap();
    return table;
}

}  // namespace qm::lcm
