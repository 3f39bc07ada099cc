// The coding map of LCM_IV: the lamp groups of block 3 in both layouts, checked against the left/right bit pairs
// of each lamp, and the bytes a Code writes.
#include "MapFixture.h"

#include "coding/CodingMap.h"
#include "frame/core/ByteText.h"
#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::lcm;
using qmtest::block31;
using qmtest::blocksOf;
using qmtest::groupWith;
using qmtest::LampPairs;

namespace {
// Starts from a fresh panel with the two-item flash list, since the flag for four patterns is left
// at its default, and lets the LCM_IV map fill it from the blocks.
LcmPanel shownByLcm4(int ci, const CodingBlocks& blocks) { return qmtest::shownBy(lcm4Map(), ci, blocks); }
// Writes into a copy, so a test can still compare the result with the blocks it read.
CodingBlocks codedByLcm4(int ci, const CodingBlocks& blocks, const LcmPanel& panel) {
    return qmtest::codedBy(lcm4Map(), ci, blocks, panel);
}

// Row, then byte and bit of each side, counted from 1: row 0 has bits 4 and 5 of byte 1, mask
// 0x18. Rows 6, 9 and 13 appear in no table because they have no bits.
const LampPairs kCommonPairs[] = {
    {0, 1, 4, 1, 5}, {1, 2, 2, 2, 3}, {2, 1, 8, 2, 4}, {3, 4, 1, 3, 1}, {4, 3, 8, 3, 3}, {5, 1, 6, 2, 8},
    {7, 2, 6, 3, 7}, {8, 1, 7, 3, 6}, {10, 3, 2, 3, 4}, {11, 1, 1, 0, 0}, {17, 2, 7, 0, 0},
};
const LampPairs kEarlyPairs[] = {{12, 2, 1, 0, 0}, {14, 1, 2, 0, 0}, {15, 1, 3, 0, 0}};
// The late layout reuses positions: row 16 takes bits 2 and 3 of byte 1, which are rows 14 and 15
// in the early one. Those two move to bytes 3 and 2, and row 12 gains a second bit in byte 4.
const LampPairs kLatePairs[] = {{12, 2, 1, 4, 2}, {14, 3, 5, 0, 0}, {15, 2, 5, 0, 0}, {16, 1, 2, 1, 3}};
}  // namespace

TEST(Lcm4Map, LampGroupsFollowEachLampsLeftAndRightBits) {
    struct Layout {
        int ci;
        std::vector<LampPairs> pairs;
    };
    std::vector<LampPairs> early(std::begin(kCommonPairs), std::end(kCommonPairs));
    early.insert(early.end(), std::begin(kEarlyPairs), std::end(kEarlyPairs));
    std::vector<LampPairs> late(std::begin(kCommonPairs), std::end(kCommonPairs));
    late.insert(late.end(), std::begin(kLatePairs), std::end(kLatePairs));
    const Layout layouts[] = {{12, early}, {13, early}, {20, late}, {22, late}, {24, late}};
    const std::pair<LcmControl, int> columns[] = {{ChkCold, kColdGroup}, {ChkWarm, kWarmGroup}, {ChkCC, kCcGroup}};
    for (const Layout& layout : layouts) {
        for (const LampPairs& p : layout.pairs) {
            for (const auto& columnAndBase : columns) {
                const LcmControl column = columnAndBase.first;
                const int base = columnAndBase.second;
                SCOPED_TRACE(testing::Message() << "coding index " << layout.ci << " row " << p.row << " column " << column);
                const QByteArray both = groupWith({{p.byte1, p.bit1}, {p.byte2, p.bit2}});
                // For a lamp with one bit, byte2 is 0 and groupWith skips it, so left equals both
                // and must show as checked, not grey.
                const QByteArray left = groupWith({{p.byte1, p.bit1}});
                // Puts the group into an otherwise zero block 3 at the column's base. The
                // replacement is four bytes for four, so the block keeps its length.
                const auto shown = [&](const QByteArray& group) {
                    QByteArray block3 = block31();
                    block3.replace(base, 4, group);
                    return shownByLcm4(layout.ci, blocksOf({{0, block31()}, {3, block3}})).at(key(column, p.row));
                };
                // The helper answers true as soon as one side is set, while the box tells one side
                // from both by turning grey.
                EXPECT_TRUE(CheckLorRLampActive(left, p.byte1, p.bit1, p.byte2, p.bit2));
                EXPECT_EQ(shown(both).check, ControlState::Checked);
                EXPECT_TRUE(shown(both).enabled);
                // One of two bits: grey, so that a Code without a click keeps the half-set pair.
                EXPECT_EQ(shown(left).check, p.byte2 > 0 ? ControlState::Grey : ControlState::Checked);
                // The complement sets every bit but this lamp's. Row 0 gives E7 FF FF FF, so a
                // mask that took in a neighbour's bit would no longer show unchecked.
                QByteArray others = both;
                for (char& c : others) c = char(~quint8(c));
                EXPECT_FALSE(CheckLorRLampActive(others, p.byte1, p.bit1, p.byte2, p.bit2));
                EXPECT_EQ(shown(others).check, ControlState::Unchecked);
            }
        }
    }
}

TEST(Lcm4Map, RowsWithoutBitsAreClosed) {
    // All bits of block 3 are set, so a row that took its state from a foreign bit would show as
    // checked.
    const CodingBlocks blocks = blocksOf({{0, block31()}, {3, block31({}, char(0xFF))}});
    const LcmPanel early = shownByLcm4(12, blocks);
    const LcmPanel late = shownByLcm4(21, blocks);
    for (const LcmPanel* p : {&early, &late})
        for (int row : {6, 9, 13})
            for (LcmControl c : {ChkCold, ChkWarm, ChkCC}) EXPECT_FALSE(p->at(key(c, row)).enabled) << row;
    EXPECT_FALSE(early.at(key(ChkCold, 16)).enabled);
    EXPECT_TRUE(late.at(key(ChkCold, 16)).enabled);
    // Row 18 has no bit of its own: its CC box is not offered.
    EXPECT_FALSE(late.at(key(ChkCC, 18)).enabled);
    EXPECT_EQ(late.at(key(ChkCC, 18)).check, ControlState::Unchecked);
    EXPECT_FALSE(early.at(key(ChkFMH, 11)).enabled);
    EXPECT_TRUE(late.at(key(ChkFMH, 11)).enabled);
}

// The byte numbers are offsets in block 3. Row 4 sits in the third byte of each group, so cold,
// warm and CC give 2, 6 and 10.
TEST(Lcm4Map, UntickingALampClearsBothOfItsBitsInThatGroupOnly) {
    const std::pair<LcmControl, int> columns[] = {{ChkWarm, 6}, {ChkCold, 2}, {ChkCC, 10}};
    for (const auto& [column, byte] : columns) {
        SCOPED_TRACE(byte);
        const CodingBlocks read = blocksOf({{0, block31()}, {3, block31({}, char(0xFF))}});
        LcmPanel panel = shownByLcm4(20, read);
        qmtest::tick(panel, key(column, 4), false);
        const CodingBlocks out = codedByLcm4(20, read, panel);
        QByteArray expected = block31({}, char(0xFF));
        // Row 4 has bits 8 and 3 of its byte, mask 0x84, and 0xFF without 0x84 is 0x7B.
        expected[byte] = char(0x7B);
        EXPECT_EQ(BytesToHex(out[3]), BytesToHex(expected));
        EXPECT_EQ(out[0], read[0]);
    }
}

// Every open box is ticked over a zero block, so a bit found set afterwards was written by this
// layout.
TEST(Lcm4Map, EarlyLayoutLeavesTheLateLayoutsBits) {
    for (int ci : {12, 13}) {
        SCOPED_TRACE(ci);
        const CodingBlocks read = blocksOf({{0, block31()}, {3, block31({}, char(0x00))}});
        LcmPanel panel = shownByLcm4(ci, read);
        for (auto& [k, s] : panel)
            if (s.enabled && s.kind == ControlState::CheckBox) qmtest::tick(panel, k, true);
        const CodingBlocks out = codedByLcm4(ci, read, panel);
        for (int base : {kColdGroup, kWarmGroup, kCcGroup}) {
            // These three masks are the late positions of rows 15, 14 and the second bit of row
            // 12. An early module must not receive them, as no early row stands for them.
            EXPECT_EQ(quint8(out[3][base + 1]) & 0x10, 0);
            EXPECT_EQ(quint8(out[3][base + 2]) & 0x10, 0);
            EXPECT_EQ(quint8(out[3][base + 3]) & 0x02, 0);
            EXPECT_EQ(quint8(out[3][base + 0]), 0xFF);  // every other lamp bit of the group byte is written
        }
    }
}

TEST(Lcm4Map, OptionsAndFollowMeHome) {
    // Byte 14 holds the level in its low seven bits, here 0x2F, or 47. The time of 60 matches no
    // list item and is shown as a plain number.
    const CodingBlocks read = blocksOf({{0, block31({{14, 0x2F}, {22, 0x80}, {26, 60}, {28, 0x04}})}, {3, block31()}});
    LcmPanel panel = shownByLcm4(23, read);
    // The level and DRL Denmark are shown only.
    EXPECT_EQ(panel.at(key(TxtFlDimmingValue)).text, QStringLiteral("18"));
    EXPECT_FALSE(panel.at(key(TxtFlDimmingValue)).enabled);
    EXPECT_EQ(panel.at(key(ChkTagfahrlichtDan)).check, ControlState::Checked);
    EXPECT_FALSE(panel.at(key(ChkTagfahrlichtDan)).enabled);
    EXPECT_EQ(panel.at(key(ChkFMH, 10)).check, ControlState::Checked);
    EXPECT_EQ(panel.at(key(CboFmhTime)).text, QStringLiteral("60"));

    // Even a forced change of the closed controls writes nothing for them; the open ones are written.
    qmtest::tick(panel, key(ChkTagfahrlichtDan), false);
    qmtest::type(panel, key(TxtFlDimmingValue), QStringLiteral("30"));
    qmtest::tick(panel, key(ChkGedFlAlsDrl), true);
    qmtest::tick(panel, key(ChkFMH, 9), true);
    const CodingBlocks out = codedByLcm4(23, read, panel);
    // The dimmed high beam sets two bits, 0x80 in byte 14 and 0x08 in byte 19, so 0x2F becomes
    // 0xAF with the level intact. FMH row 9 adds 0x02 to the 0x04 of row 10. Byte 22 keeps 0x80
    // despite the forced untick.
    EXPECT_EQ(BytesToHex(out[0]), BytesToHex(block31({{14, 0xAF}, {19, 0x08}, {22, 0x80}, {26, 60}, {28, 0x06}})));
}

TEST(Lcm4Map, CheckLorRLampActiveRefusesPositionsOutsideTheGroup) {
    // Byte 5 lies just past the four-byte group, and the call must raise an error instead of
    // answering false.
    const auto e = qmtest::raisedBy([] { CheckLorRLampActive(QByteArray(4, 0), 5, 1, 0, 0); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number(), err::InvalidCall);
    EXPECT_TRUE(e->source().startsWith(QStringLiteral("CheckLorRLampActive."))) << e->source().toStdString();
    // The length of 4 is passed because the data contains zero bytes, at which a plain C string
    // would end. Only the second position, byte 3 bit 8, is set.
    EXPECT_TRUE(CheckLorRLampActive(QByteArray("\x00\x00\x80\x00", 4), 1, 1, 3, 8));
}
