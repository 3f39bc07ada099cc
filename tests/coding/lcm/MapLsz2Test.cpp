// The coding map of LSZ2 over small fixtures of blocks 1, 2 and 5: the lamp groups checked against each lamp's
// left and right bits, the three lists, follow-me-home, and what a Code writes.
#include "MapFixture.h"

#include "coding/CodingMap.h"
#include "frame/core/ByteText.h"
#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::lcm;
using qmtest::block31;
using qmtest::blocksOf;
using qmtest::LampPairs;

namespace {
// A list left out gives an all-zero block, so each test names only the bytes it cares about, and
// lsz2Blocks() with no arguments doubles as the expected result once the last set bit is cleared.
CodingBlocks lsz2Blocks(std::initializer_list<std::pair<int, int>> b1 = {},
                        std::initializer_list<std::pair<int, int>> b2 = {},
                        std::initializer_list<std::pair<int, int>> b5 = {}) {
    return blocksOf({{1, block31(b1)}, {2, block31(b2)}, {5, block31(b5)}});
}

LcmPanel shownByLsz2(int ci, const CodingBlocks& blocks) { return qmtest::shownBy(lsz2Map(), ci, blocks, true); }
// Codes the panel over the given blocks and returns the result as a new value; the input stays as
// read, so a test can compare the two or code the same read twice.
CodingBlocks codedByLsz2(int ci, const CodingBlocks& blocks, const LcmPanel& panel) {
    return qmtest::codedBy(lsz2Map(), ci, blocks, panel);
}

// Each entry is a row, then two byte and bit positions counted from 1 inside a four-byte lamp
// group, then whether the row exists in the check-control column only. Row 5 is byte 2 bit 4 and
// byte 1 bit 2, which in the check-control group starting at block byte 8 gives byte 9 mask 0x08
// and byte 8 mask 0x02. A second pair of 0, 0 means the lamp has one bit. Rows 2, 6, 12 and 13
// have no entry because they have no bits.
const LampPairs kPairs[] = {
    {0, 2, 2, 2, 3, false},  {1, 2, 5, 2, 6, false},  {3, 1, 6, 1, 7, false}, {4, 3, 5, 3, 6, false},
    {5, 2, 4, 1, 2, false},  {7, 2, 7, 3, 2, false},  {8, 2, 8, 0, 0, false}, {9, 1, 3, 2, 1, false},
    {10, 3, 3, 3, 4, false}, {11, 3, 1, 0, 0, false}, {14, 1, 8, 0, 0, false}, {15, 4, 2, 0, 0, true},
    {16, 1, 4, 1, 5, false}, {17, 1, 1, 0, 0, false}, {18, 4, 8, 0, 0, true},
};
}  // namespace

TEST(Lsz2Map, LampGroupsFollowEachLampsLeftAndRightBits) {
    const std::pair<LcmControl, int> columns[] = {{ChkCold, kColdGroup}, {ChkWarm, kWarmGroup}, {ChkCC, kCcGroup}};
    for (const LampPairs& p : kPairs) {
        for (const auto& columnAndBase : columns) {
            const LcmControl column = columnAndBase.first;
            const int base = columnAndBase.second;
            SCOPED_TRACE(testing::Message() << "row " << p.row << " column " << column);
            const QByteArray group = qmtest::groupWith({{p.byte1, p.bit1}, {p.byte2, p.bit2}});
            QByteArray block1 = block31();
            // The group replaces exactly four bytes, so the block keeps its length and only the
            // column under test has bits set.
            block1.replace(base, 4, group);
            const LcmControlState shown = shownByLsz2(36, blocksOf({{1, block1}, {2, block31()}, {5, block31()}})).at(key(column, p.row));
            // The same positions go through the group check directly, so a wrong entry in the
            // table can be told from a wrong entry in the map.
            EXPECT_TRUE(CheckLorRLampActive(group, p.byte1, p.bit1, p.byte2, p.bit2));
            // The bits are set in the cold or warm group too, yet a check-control-only row must
            // stay closed there, so its tick is not looked at.
            if (p.ccOnly && column != ChkCC) {
                EXPECT_FALSE(shown.enabled);
                continue;
            }
            EXPECT_TRUE(shown.enabled);
            EXPECT_EQ(shown.check, ControlState::Checked);
        }
    }
}

TEST(Lsz2Map, HalfSetLampsAndRowsWithoutBits) {
    // One of row 0's two cold bits: grey, and an unchanged Code keeps it half set.
    const CodingBlocks read = lsz2Blocks({{1, 0x02}});
    LcmPanel panel = shownByLsz2(31, read);
    EXPECT_EQ(panel.at(key(ChkCold, 0)).check, ControlState::Grey);
    // A grey box stands for two bits that differ. Writing it as ticked or unticked would turn 0x02
    // into 0x06 or 0x00, so an untouched grey box must leave both bits alone.
    EXPECT_EQ(codedByLsz2(31, read, panel), read);
    for (int row : {2, 6, 12, 13})
        for (LcmControl c : {ChkCold, ChkWarm, ChkCC}) EXPECT_FALSE(panel.at(key(c, row)).enabled) << row;

    // Unticking CC row 5 clears its two bits in two bytes.
    const CodingBlocks full = blocksOf({{1, block31({}, char(0xFF))}, {2, block31()}, {5, block31()}});
    // With every bit set, a Code that clears too much shows up as well as one that clears too
    // little: only 0x02 in byte 8 and 0x08 in byte 9 may go, giving 0xFD and 0xF7.
    LcmPanel all = shownByLsz2(5, full);
    qmtest::tick(all, key(ChkCC, 5), false);
    QByteArray expected = block31({}, char(0xFF));
    expected[8] = char(0xFD);
    expected[9] = char(0xF7);
    EXPECT_EQ(BytesToHex(codedByLsz2(5, full, all)[1]), BytesToHex(expected));
}

TEST(Lsz2Map, OptionsAndTheThreeLists) {
    const CodingBlocks read = lsz2Blocks({}, {{3, 0x10}, {5, 0x2C}, {7, 0x21}, {12, 240}});
    LcmPanel panel = shownByLsz2(34, read);
    EXPECT_EQ(panel.at(key(ChkTagfahrlichtEce)).check, ControlState::Checked);
    EXPECT_EQ(panel.at(key(ChkGedFlAlsDrl)).check, ControlState::Checked);
    EXPECT_EQ(panel.at(key(ChkDrlBlinkers)).check, ControlState::Checked);
    EXPECT_FALSE(panel.at(key(ChkAlAlsDrl)).enabled);
    EXPECT_FALSE(panel.at(key(TxtFlDimmingValue)).enabled);
    EXPECT_EQ(panel.at(key(CboWarnBlinker)).text, QStringLiteral("Fast Flash (02)"));
    EXPECT_EQ(panel.at(key(CboDrlFlDimming)).text, QStringLiteral("Medium (21)"));
    EXPECT_EQ(panel.at(key(CboFmhTime)).text, QStringLiteral("240"));
    EXPECT_EQ(codedByLsz2(34, read, panel), read);

    qmtest::pick(panel, key(CboWarnBlinker), 3);
    qmtest::pick(panel, key(CboDrlFlDimming), 2);
    qmtest::tick(panel, key(ChkDrlBlinkers), false);
    const CodingBlocks out = codedByLsz2(34, read, panel);
    // Byte 5 goes from 0x2C to 0x38: 0x10 comes on, 0x04 goes off and 0x28 stays, so controls
    // sharing a byte do not overwrite each other. Byte 7 takes the picked level, 0xA0, while bytes
    // 3 and 12 keep what was read.
    EXPECT_EQ(BytesToHex(out[2]), BytesToHex(block31({{3, 0x10}, {5, 0x38}, {7, 0xA0}, {12, 240}})));

    // A level no item has selects none and stays as read.
    const CodingBlocks odd = lsz2Blocks({}, {{7, 0x10}});
    LcmPanel oddPanel = shownByLsz2(35, odd);
    EXPECT_EQ(oddPanel.at(key(CboDrlFlDimming)).comboIndex, -1);
    EXPECT_EQ(codedByLsz2(35, odd, oddPanel), odd);
}

TEST(Lsz2Map, FollowMeHome) {
    // The eight masks cover every bit of byte 13 in block 2 once, in an order unrelated to the row
    // numbers.
    const std::pair<int, quint8> byte13[] = {{11, 0x80}, {8, 0x40}, {2, 0x20}, {4, 0x10},
                                             {5, 0x08},  {0, 0x04}, {6, 0x02}, {1, 0x01}};
    for (const auto& [row, mask] : byte13) {
        SCOPED_TRACE(row);
        LcmPanel panel = shownByLsz2(36, lsz2Blocks({}, {{13, mask}}));
        EXPECT_EQ(panel.at(key(ChkFMH, row)).check, ControlState::Checked);
        qmtest::tick(panel, key(ChkFMH, row), false);
        // One bit was set in the whole fixture, so all-zero blocks after unticking prove that the
        // box clears the bit it was shown from and sets no other.
        EXPECT_EQ(codedByLsz2(36, lsz2Blocks({}, {{13, mask}}), panel), lsz2Blocks());
    }
    // Row 3 lives in block 5, of which no other bit is ever changed.
    const CodingBlocks block5 = blocksOf({{1, block31()}, {2, block31()}, {5, block31({{0, 0x04}}, char(0x5A))}});
    LcmPanel panel = shownByLsz2(37, block5);
    EXPECT_EQ(panel.at(key(ChkFMH, 3)).check, ControlState::Checked);
    // Changing the other controls as well shows that none of them reaches block 5: byte 0 drops
    // from 0x04 to 0x00 and the 0x5A filling must survive.
    qmtest::changeEverything(panel);
    QByteArray expected5 = block5[5];
    expected5[0] = char(quint8(expected5[0]) & ~0x04);
    EXPECT_EQ(BytesToHex(codedByLsz2(37, block5, panel)[5]), BytesToHex(expected5));

    // Tail lamp 3 (block 1 byte 27 bit 5) is shown on every LSZ2 and open only from 32 on.
    const CodingBlocks tail = lsz2Blocks({{27, 0x20}});
    for (const auto& [ci, open] : {std::pair{5, false}, std::pair{31, false}, std::pair{32, true}}) {
        SCOPED_TRACE(ci);
        LcmPanel p = shownByLsz2(ci, tail);
        EXPECT_EQ(p.at(key(ChkFMH, 7)).check, ControlState::Checked);
        EXPECT_EQ(p.at(key(ChkFMH, 7)).enabled, open);
        qmtest::tick(p, key(ChkFMH, 7), false);
        // The box is unticked even where it is closed. On 5 and 31 block 1 must come back equal,
        // since a closed control is not written; on 32 it must differ.
        EXPECT_EQ(codedByLsz2(ci, tail, p)[1] == tail[1], !open);
    }
    EXPECT_FALSE(panel.at(key(ChkFMH, 9)).enabled);
    EXPECT_FALSE(panel.at(key(ChkFMH, 10)).enabled);
}

TEST(Lsz2Map, ABlockTooShortStopsShowAndCode) {
    const CodingBlocks shortBlock5 = blocksOf({{1, block31()}, {2, block31()}, {5, QByteArray()}});
    LcmPanel panel = qmtest::lcmPanel(true);
    EXPECT_QM_ERROR(coding::showCodingMap(lsz2Map(), 36, shortBlock5, panel), err::InvalidCall);
    // writeCodingMap changes the blocks it is given, so it works on a copy that can be held
    // against the original. Blocks 1 and 2 are long enough, and still nothing in them may be
    // altered when block 5 makes the call fail.
    CodingBlocks out = shortBlock5;
    EXPECT_QM_ERROR(coding::writeCodingMap(lsz2Map(), 36, out, qmtest::lcmPanel(true)), err::InvalidCall);
    EXPECT_EQ(out, shortBlock5);
}
