// The coding map of LM, LCM, LCM_II and LCM_III over small blocks: what each control shows, and the bytes a
// Code writes after the user changed it.
#include "MapFixture.h"

#include "coding/CodingMap.h"
#include "frame/core/ByteText.h"
#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::lcm;
using qmtest::block31;
using qmtest::blocksOf;

namespace {
// The panel is built anew on each call, so no state passes from one case to the next.
LcmPanel shownByLcmGroup(int ci, const CodingBlocks& blocks) { return qmtest::shownBy(lcmGroupMap(), ci, blocks); }
// The blocks read stay untouched because the map writes into a copy.
CodingBlocks codedByLcmGroup(int ci, const CodingBlocks& blocks, const LcmPanel& panel) {
    return qmtest::codedBy(lcmGroupMap(), ci, blocks, panel);
}

constexpr int U = ControlState::Unchecked;
constexpr int C = ControlState::Checked;
// Grey stands for a field with some but not all of its bits set.
constexpr int G = ControlState::Grey;
}  // namespace

TEST(LcmGroupMap, ShowsEachControlFromItsBits) {
    // The bytes go into the block named by the case, 0 or 18, and the other one stays zero.
    struct Case {
        const char* what;
        int ci;
        int block;
        // Case has to stay an aggregate: the arrays behind these lists then live as long as the
        // table. With a constructor taking the lists they would be gone before the loop reads
        // them.
        std::initializer_list<std::pair<int, int>> bytes;
        ControlKey control;
        int check;
        bool enabled;
    };
    // For an inverted lamp a clear bit means checked, so warm row 12 is checked on a zero block.
    // CC row 13 spans three bits, 0xC0 of byte 6 and 0x01 of byte 7; with only the first two set
    // it is grey. The same control can sit elsewhere on another coding index, as FMH row 10 does
    // at byte 27 on 11 and byte 28 on 18.
    const Case cases[] = {
        {"warm row 12 inverted, bit set", 17, 0, {{1, 0x80}}, key(ChkWarm, 12), U, true},
        {"warm row 12 inverted, bit clear", 17, 0, {}, key(ChkWarm, 12), C, true},
        {"warm row 17 plain", 17, 0, {{2, 0x08}}, key(ChkWarm, 17), C, true},
        {"warm row 17 shown closed on 11", 11, 0, {{2, 0x08}}, key(ChkWarm, 17), C, false},
        {"warm row 15 not offered on 11", 11, 0, {}, key(ChkWarm, 15), U, false},
        {"cold row 3 plain", 17, 0, {{5, 0x40}}, key(ChkCold, 3), C, true},
        {"cold row 10 inverted", 17, 0, {{5, 0x20}}, key(ChkCold, 10), U, true},
        {"CC row 13 over two bytes", 17, 18, {{6, 0xC0}, {7, 0x01}}, key(ChkCC, 13), C, true},
        {"CC row 13 half set is grey", 17, 18, {{6, 0xC0}}, key(ChkCC, 13), G, true},
        {"CC row 16 from byte 4", 18, 18, {{4, 0x0E}}, key(ChkCC, 16), C, true},
        {"LCM_II CC from block 18", 16, 18, {{5, 0x1C}}, key(ChkCC, 1), C, true},
        {"no CC on 11", 11, 18, {{5, 0x1C}}, key(ChkCC, 1), U, false},
        {"no CC on 3", 3, 18, {{5, 0x1C}}, key(ChkCC, 1), U, false},
        {"LCM_II dimmed high beam at byte 5", 16, 0, {{5, 0x02}}, key(ChkGedFlAlsDrl), C, true},
        {"DRL Denmark shown closed on 16", 16, 0, {{22, 0x80}}, key(ChkTagfahrlichtDan), C, false},
        {"DRL Denmark on 18", 18, 0, {{22, 0x80}}, key(ChkTagfahrlichtDan), C, true},
        {"fog lamps option closed on 11", 11, 0, {{19, 0x01}}, key(ChkFlUndNswNichtGleichz), C, false},
        {"handbrake option on 11", 11, 0, {{29, 0x20}}, key(ChkDrlAbschaltung), C, true},
        {"rear fog FMH at byte 27 on 11", 11, 0, {{27, 0x80}}, key(ChkFMH, 10), C, true},
        {"row 11 FMH closed on 11", 11, 0, {{27, 0x80}}, key(ChkFMH, 11), U, false},
        {"rear fog FMH at byte 28 bit 2 on 18", 18, 0, {{28, 0x04}}, key(ChkFMH, 10), C, true},
        {"reversing FMH at byte 28 bit 1", 19, 0, {{28, 0x02}}, key(ChkFMH, 9), C, true},
        {"FMH rows closed on 17", 17, 0, {{28, 0x06}}, key(ChkFMH, 9), U, false},
        {"FMH closed on 14", 14, 0, {{27, 0xFF}}, key(ChkFMH, 0), U, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both blocks get their full length even where a case looks at one, because the map
        // refuses a block that is too short.
        const CodingBlocks blocks = c.block == 0 ? blocksOf({{0, block31(c.bytes)}, {18, block31()}})
                                                 : blocksOf({{0, block31()}, {18, block31(c.bytes)}});
        const LcmPanel panel = shownByLcmGroup(c.ci, blocks);
        EXPECT_EQ(panel.at(c.control).check, c.check);
        // Tested apart from the check mark, since a closed control can still show its bit, as warm
        // row 17 does on 11.
        EXPECT_EQ(panel.at(c.control).enabled, c.enabled);
    }
}

TEST(LcmGroupMap, ShowsDimmingLevelBlinkerAndTime) {
    // A level byte of 46 reads as 18 on the scale that ends at 50 for 127. Bit 0x01 of byte 5
    // selects the second flash pattern.
    const LcmPanel p17 = shownByLcmGroup(17, blocksOf({{0, block31({{14, 46}, {5, 0x01}, {26, 90}})}, {18, block31()}}));
    EXPECT_EQ(p17.at(key(TxtFlDimmingValue)).text, QStringLiteral("18"));
    EXPECT_TRUE(p17.at(key(TxtFlDimmingValue)).enabled);
    EXPECT_EQ(p17.at(key(CboWarnBlinker)).comboIndex, 1);
    EXPECT_EQ(p17.at(key(CboFmhTime)).text, QStringLiteral("90"));

    // The LCM_II's level is shown but not offered: it has no written level.
    const LcmPanel p16 = shownByLcmGroup(16, blocksOf({{0, block31({{14, 0xFF}})}, {18, block31()}}));
    // With 0xFF in the byte only the low seven bits count as level: 127 is shown as 50.
    EXPECT_EQ(p16.at(key(TxtFlDimmingValue)).text, QStringLiteral("50"));
    EXPECT_FALSE(p16.at(key(TxtFlDimmingValue)).enabled);

    // A time no item stands for selects none and is shown as its number.
    const LcmPanel p60 = shownByLcmGroup(18, blocksOf({{0, block31({{26, 60}})}, {18, block31()}}));
    EXPECT_EQ(p60.at(key(CboFmhTime)).comboIndex, -1);
    EXPECT_EQ(p60.at(key(CboFmhTime)).text, QStringLiteral("60"));
}

// Each case shows the blocks, applies one user action to the panel, codes it and compares both
// blocks whole, so a stray write to another byte fails too.
TEST(LcmGroupMap, CodeWritesOnlyWhatTheUserChanged) {
    struct Case {
        const char* what;
        int ci;
        std::function<void(LcmPanel&)> change;
        // Bytes that differ from zero, for block 0 and then block 18. A bit that must survive has
        // to be listed in both the before and the after list.
        std::initializer_list<std::pair<int, int>> before0, after0, before18, after18;
    };
    using qmtest::pick;
    using qmtest::tick;
    using qmtest::type;
    // Some cases start with a neighbour's bit set to prove that it survives: CC row 13 adds 0xC0
    // to the 0x01 in byte 6, giving 0xC1, and dimming 50 puts 0x7F beside the 0x80 in byte 14,
    // giving 0xFF. CC row 1 starts half set, 0x14 of its mask 0x1C, and unticking clears all of
    // it.
    const Case cases[] = {
        {"ticking warm row 12 clears its inverted bit", 17, [](LcmPanel& p) { tick(p, key(ChkWarm, 12), true); },
         {{1, 0x80}}, {{1, 0x00}}, {}, {}},
        {"unticking it sets the bit again", 17, [](LcmPanel& p) { tick(p, key(ChkWarm, 12), false); },
         {}, {{1, 0x80}}, {}, {}},
        {"warm row 17 is plain", 17, [](LcmPanel& p) { tick(p, key(ChkWarm, 17), true); }, {}, {{2, 0x08}}, {}, {}},
        {"cold row 3 is plain", 15, [](LcmPanel& p) { tick(p, key(ChkCold, 3), false); }, {{5, 0x41}}, {{5, 0x01}}, {}, {}},
        {"CC row 13 sets all three bits", 17, [](LcmPanel& p) { tick(p, key(ChkCC, 13), true); },
         {}, {}, {{6, 0x01}}, {{6, 0xC1}, {7, 0x01}}},
        {"CC row 1 clears the whole field", 19, [](LcmPanel& p) { tick(p, key(ChkCC, 1), false); },
         {}, {}, {{5, 0x14}}, {{5, 0x00}}},
        {"CC row 16 written at byte 4", 16, [](LcmPanel& p) { tick(p, key(ChkCC, 16), true); },
         {}, {}, {}, {{4, 0x0E}}},
        {"dimming 18", 17, [](LcmPanel& p) { type(p, key(TxtFlDimmingValue), QStringLiteral("18")); },
         {}, {{14, 0x2E}}, {}, {}},
        {"dimming 18 with dimmed high beam", 17,
         [](LcmPanel& p) {
             // The level and the high beam box share byte 14, so both writes must merge: 0x2E with
             // 0x80 gives 0xAE.
             type(p, key(TxtFlDimmingValue), QStringLiteral("18"));
             tick(p, key(ChkGedFlAlsDrl), true);
         },
         {}, {{14, 0xAE}, {19, 0x08}}, {}, {}},
        {"dimming 50", 18, [](LcmPanel& p) { type(p, key(TxtFlDimmingValue), QStringLiteral("50")); },
         {{14, 0x80}}, {{14, 0xFF}}, {}, {}},
        {"dimming 0", 19, [](LcmPanel& p) { type(p, key(TxtFlDimmingValue), QStringLiteral("0")); },
         {{14, 0x2E}}, {{14, 0x00}}, {}, {}},
        {"a typed time", 17, [](LcmPanel& p) { type(p, key(CboFmhTime), QStringLiteral("60")); }, {}, {{26, 60}}, {}, {}},
        {"a chosen time", 11, [](LcmPanel& p) { pick(p, key(CboFmhTime), 4); }, {{26, 60}}, {{26, 240}}, {}, {}},
        {"double flash", 3, [](LcmPanel& p) { pick(p, key(CboWarnBlinker), 1); }, {}, {{5, 0x01}}, {}, {}},
        {"rear fog FMH of 18 at byte 28 bit 2", 18, [](LcmPanel& p) { tick(p, key(ChkFMH, 10), true); },
         {}, {{28, 0x04}}, {}, {}},
        {"rear fog FMH of 11 at byte 27 bit 7", 11, [](LcmPanel& p) { tick(p, key(ChkFMH, 10), true); },
         {}, {{27, 0x80}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CodingBlocks read = blocksOf({{0, block31(c.before0)}, {18, block31(c.before18)}});
        // Showing comes before the change, so that the action meets the state a user would see,
        // such as warm row 12 already checked on a zero block.
        LcmPanel panel = shownByLcmGroup(c.ci, read);
        c.change(panel);
        const CodingBlocks out = codedByLcmGroup(c.ci, read, panel);
        EXPECT_EQ(BytesToHex(out[0]), BytesToHex(block31(c.after0)));
        EXPECT_EQ(BytesToHex(out[18]), BytesToHex(block31(c.after18)));
    }
}

TEST(LcmGroupMap, UntouchedControlsKeepTheirBitsAsRead) {
    // Half-set fields, a level between the steps and a time no item has stay as read.
    const CodingBlocks read = blocksOf({{0, block31({{14, 0x2F}, {26, 60}, {1, 0x55}})}, {18, block31({{5, 0x14}, {6, 0x40}})}});
    LcmPanel panel = shownByLcmGroup(17, read);
    EXPECT_EQ(panel.at(key(ChkCC, 1)).check, ControlState::Grey);
    // The touched flag stays false, and that flag, not a difference from the blocks, decides
    // whether a control is written.
    panel.at(key(ChkCC, 1)).check = ControlState::Unchecked;  // shown values alone are never written
    const CodingBlocks out = codedByLcmGroup(17, read, panel);
    EXPECT_EQ(out, read);
}

TEST(LcmGroupMap, EachVariantLeavesTheBitsItHasNoControlFor) {
    struct Case {
        int ci;
        // The masks are an upper limit: the test fails on a changed bit outside them, not on an
        // allowed bit that stays clear.
        std::vector<std::pair<int, int>> changeable0;  // (offset, mask) of block 0 the variant may change
        bool changesBlock18;
    };
    // Index 3 has no level or time, so bytes 14 and 26 are missing from its row. On 11 byte 14
    // allows only the level, 0x7F, while on 17 the high beam bit makes it 0xFF. Only 17 offers CC
    // boxes, the controls behind block 18.
    const Case cases[] = {
        {3, {{1, 0xBF}, {2, 0x5F}, {5, 0x7D}}, false},
        {11, {{1, 0xBF}, {2, 0x50}, {5, 0x7D}, {14, 0x7F}, {26, 0xFF}, {27, 0xFF}, {28, 0x02}, {29, 0x20}}, false},
        {17, {{1, 0xBF}, {2, 0x5F}, {5, 0x7D}, {14, 0xFF}, {19, 0x0F}, {26, 0xFF}, {27, 0xFF}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ci);
        // Over zero blocks every change shows up as a set bit, even for inverted lamps: they start
        // checked, and unticking them sets their bit.
        const CodingBlocks read = blocksOf({{0, block31({}, char(0x00))}, {18, block31({}, char(0x00))}});
        LcmPanel panel = shownByLcmGroup(c.ci, read);
        // Closed controls cannot be touched; every open one is changed.
        qmtest::changeEverything(panel);
        // changeEverything marks all controls as touched, closed ones included, so the mark is
        // taken back where the map left a control closed.
        for (auto& [k, s] : panel) s.touched = s.touched && s.enabled;
        const CodingBlocks out = codedByLcmGroup(c.ci, read, panel);
        QByteArray allowed(kBlockDataLength, 0);
        for (const auto& [offset, mask] : c.changeable0) allowed[offset] = char(mask);
        for (int i = 0; i < kBlockDataLength; ++i)
            EXPECT_EQ(quint8(out[0][i]) & ~quint8(allowed[i]), 0) << "block 0 byte " << i;
        // Compared as a yes or no, so an index with CC boxes must really change block 18 and the
        // others must leave it alone.
        EXPECT_EQ(out[18] != read[18], c.changesBlock18);
    }
}

TEST(LcmGroupMap, BlockTooShortFailsBeforeAnythingChanges) {
    // Block 0 has its full length and only block 18 is short, so a map that checked each block
    // just before using it could already have shown the block 0 controls.
    const CodingBlocks shortBlocks = blocksOf({{0, block31()}, {18, QByteArray(5, 0)}});
    LcmPanel panel = qmtest::lcmPanel();
    const LcmPanel before = panel;
    EXPECT_QM_ERROR(coding::showCodingMap(lcmGroupMap(), 17, shortBlocks, panel), err::InvalidCall);
    // The bit of warm row 12 is inverted, so the zero block 0 would show it checked. Its state
    // from before the call shows that the length test came first.
    EXPECT_EQ(panel.at(key(ChkWarm, 12)).check, before.at(key(ChkWarm, 12)).check);
    // Code refuses the short block even when no control of it was changed.
    CodingBlocks out = shortBlocks;
    // The panel is a new one with nothing touched, so the error comes from the length test and not
    // from writing a control.
    EXPECT_QM_ERROR(coding::writeCodingMap(lcmGroupMap(), 17, out, qmtest::lcmPanel()), err::InvalidCall);
}
