// The coding map of LSZ over small block-0 fixtures: each box is shown from the bit it writes, and a Code
// changes that bit alone.
#include "MapFixture.h"

#include "coding/CodingMap.h"
#include "frame/core/ByteText.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::lcm;
using qmtest::block31;
using qmtest::blocksOf;

namespace {
// LSZ keeps everything in block 0, so these two helpers take and return that single block instead
// of the whole array.
LcmPanel shownByLsz(int ci, const QByteArray& block0) { return qmtest::shownBy(lszMap(), ci, blocksOf({{0, block0}})); }
QByteArray codedByLsz(int ci, const QByteArray& block0, const LcmPanel& panel) {
    return qmtest::codedBy(lszMap(), ci, blocksOf({{0, block0}}), panel)[0];
}
}  // namespace

TEST(LszMap, EachBoxIsShownAndWrittenAtOneBit) {
    // When inverted is true, a set bit means an unticked box. Cold row 1 at byte 6 mask 0x04 is
    // such a case: 0x04 shows it unticked, and ticking it clears the bit.
    struct Case {
        ControlKey control;
        int offset;
        quint8 mask;
        bool inverted;
    };
    // All cold and check-control rows here are inverted, but follow-me-home mixes both senses
    // within byte 11: 0x80, 0x40 and 0x20 are plain, the five lower bits inverted.
    const Case cases[] = {
        {key(ChkCold, 1), 6, 0x04, true},   {key(ChkCold, 5), 1, 0x04, true},   {key(ChkCold, 7), 1, 0x08, true},
        {key(ChkCold, 11), 1, 0x10, true},  {key(ChkCold, 13), 1, 0x20, true},  {key(ChkCold, 16), 1, 0x01, true},
        {key(ChkCold, 3), 6, 0x80, true},   {key(ChkCold, 10), 6, 0x40, true},  {key(ChkCold, 0), 6, 0x20, true},
        {key(ChkCC, 0), 2, 0x08, true},     {key(ChkCC, 1), 2, 0x04, true},     {key(ChkCC, 5), 2, 0x02, true},
        {key(ChkCC, 6), 2, 0x10, true},     {key(ChkCC, 7), 2, 0x01, true},     {key(ChkCC, 11), 3, 0x10, true},
        {key(ChkCC, 14), 3, 0x01, true},    {key(ChkCC, 15), 3, 0x02, true},    {key(ChkCC, 16), 3, 0x04, true},
        {key(ChkCC, 18), 3, 0x40, true},    {key(ChkFMH, 11), 11, 0x80, false}, {key(ChkFMH, 0), 11, 0x40, false},
        {key(ChkFMH, 2), 11, 0x20, false},  {key(ChkFMH, 8), 11, 0x10, true},   {key(ChkFMH, 5), 11, 0x08, true},
        {key(ChkFMH, 4), 11, 0x04, true},   {key(ChkFMH, 6), 11, 0x02, true},   {key(ChkFMH, 1), 11, 0x01, true},
        {key(ChkTagfahrlichtEce), 5, 0x02, false},
    };
    // Both coding indexes run against the same table, so a bit moved for one of them alone fails
    // here.
    for (int ci : {26, 29}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << ci << ": control " << c.control.control << "(" << c.control.index << ")");
            const QByteArray bitSet = block31({{c.offset, c.mask}});
            // The opposite fixture: every bit of the block is set except the one under test. For
            // mask 0x04 the byte is 0xFB, and flipping the box must fill it up to 0xFF.
            const QByteArray allElse = block31({{c.offset, quint8(~c.mask)}}, char(0xFF));
            LcmPanel panel = shownByLsz(ci, bitSet);
            EXPECT_TRUE(panel.at(c.control).enabled);
            // A box must be open as well as shown correctly, because the flips below are written
            // only for an open control.
            EXPECT_EQ(panel.at(c.control).check, c.inverted ? ControlState::Unchecked : ControlState::Checked);
            // The user flips the box: only its bit changes, on a block with every other bit set or clear.
            qmtest::tick(panel, c.control, c.inverted);
            EXPECT_EQ(BytesToHex(codedByLsz(ci, bitSet, panel)), BytesToHex(block31()));
            LcmPanel other = shownByLsz(ci, allElse);
            // Here the bit starts clear, so the flip goes the other way: an inverted box is shown
            // ticked and gets unticked, which sets its bit.
            qmtest::tick(other, c.control, !c.inverted);
            EXPECT_EQ(BytesToHex(codedByLsz(ci, allElse, other)), BytesToHex(block31({}, char(0xFF))));
        }
    }
}

TEST(LszMap, ShownOnlyAndClosedControls) {
    // Byte 2 holds the bit of check-control row 3, byte 5 has bit 7 set for the dimmed high beam,
    // and byte 11 is zero so that plain and inverted follow-me-home rows come out opposite.
    const QByteArray block0 = block31({{2, 0x20}, {5, 0x81}, {11, 0x00}});
    const LcmPanel p26 = shownByLsz(26, block0);
    const LcmPanel p27 = shownByLsz(27, block0);
    // Check-control row 10 shows row 3's bit; neither is offered.
    EXPECT_EQ(p27.at(key(ChkCC, 3)).check, ControlState::Unchecked);
    EXPECT_EQ(p27.at(key(ChkCC, 10)).check, p27.at(key(ChkCC, 3)).check);
    EXPECT_FALSE(p27.at(key(ChkCC, 3)).enabled || p27.at(key(ChkCC, 10)).enabled);
    // With an all-zero block the same row is ticked, so this shown-only bit is inverted like the
    // open check-control rows.
    EXPECT_EQ(shownByLsz(27, block31()).at(key(ChkCC, 10)).check, ControlState::Checked);
    // The dimmed high beam: not on 26, shown from bit 7 on 27 to 29, never open.
    EXPECT_FALSE(p26.at(key(ChkGedFlAlsDrl)).enabled);
    EXPECT_EQ(p27.at(key(ChkGedFlAlsDrl)).check, ControlState::Checked);
    EXPECT_FALSE(p27.at(key(ChkGedFlAlsDrl)).enabled);
    EXPECT_EQ(p27.at(key(CboWarnBlinker)).comboIndex, 1);
    EXPECT_FALSE(p27.at(key(ChkAlAlsDrl)).enabled);
    for (int row = 0; row < kLampRows; ++row) EXPECT_FALSE(p27.at(key(ChkWarm, row)).enabled) << row;
    // Together with the cold rows of the one-bit test these make up rows 0 to 18, so a cold row
    // opened by mistake is caught. The check-control rows on the next line do the same once 3 and
    // 10 are added.
    for (int row : {2, 4, 6, 8, 9, 12, 14, 15, 17, 18}) EXPECT_FALSE(p27.at(key(ChkCold, row)).enabled) << row;
    for (int row : {2, 4, 8, 9, 12, 13, 17}) EXPECT_FALSE(p27.at(key(ChkCC, row)).enabled) << row;
    for (int row : {9, 10}) EXPECT_FALSE(p27.at(key(ChkFMH, row)).enabled) << row;
    // Byte 11 = 0: the plain rows unticked, the inverted ones ticked.
    for (int row : {11, 0, 2}) EXPECT_EQ(p27.at(key(ChkFMH, row)).check, ControlState::Unchecked) << row;
    for (int row : {8, 5, 4, 6, 1}) EXPECT_EQ(p27.at(key(ChkFMH, row)).check, ControlState::Checked) << row;

    // Forced changes of the shown-only controls write nothing.
    LcmPanel forced = p27;
    qmtest::tick(forced, key(ChkCC, 3), true);
    qmtest::tick(forced, key(ChkCC, 10), true);
    qmtest::tick(forced, key(ChkGedFlAlsDrl), false);
    // Each forced value is the opposite of what was shown. Were they written, 0x20 in byte 2 and
    // 0x80 in byte 5 would be cleared; the block must come back as read.
    EXPECT_EQ(codedByLsz(27, block0, forced), block0);
}

TEST(LszMap, FollowMeHomeTime) {
    EXPECT_EQ(shownByLsz(26, block31({{15, 90}})).at(key(CboFmhTime)).text, QStringLiteral("90"));
    const LcmPanel off = shownByLsz(26, block31());
    // Zero selects the first item of the list, unlike 60 below, which selects none. Coding the
    // panel again must still give zero.
    EXPECT_EQ(off.at(key(CboFmhTime)).comboIndex, 0);
    EXPECT_EQ(codedByLsz(26, block31(), off), block31());
    // 60 is no item: shown as itself and kept; a typed time is written.
    LcmPanel sixty = shownByLsz(28, block31({{15, 60}}));
    EXPECT_EQ(sixty.at(key(CboFmhTime)).comboIndex, -1);
    EXPECT_EQ(sixty.at(key(CboFmhTime)).text, QStringLiteral("60"));
    EXPECT_EQ(codedByLsz(28, block31({{15, 60}}), sixty), block31({{15, 60}}));
    qmtest::type(sixty, key(CboFmhTime), QStringLiteral("75"));
    // The typed text wins over what was read although no list item was picked: byte 15 goes from
    // 60 to 75 and nothing else changes.
    EXPECT_EQ(codedByLsz(28, block31({{15, 60}}), sixty), block31({{15, 75}}));
}
