// The places of the LCD's pieces on a 400 x 234 LCD, offsets from its top-left corner, as the screens give them.
#include "emulators/obm/LcdGeometry.h"

#include <gtest/gtest.h>

using namespace qm::obm;
using namespace qm::obm::lcd;

namespace {

// Checks the rectangles of the LCD's pieces as plain numbers. The pieces build on each other: the
// display mode gives the status line heights, the corner bars lie against those lines, the item
// bars start from the corners, and labels and cursor follow the item bars. A wrong value early in
// that chain therefore moves the later pieces too.
const QRectF kLcd(0, 0, 400, 234);

struct Lines {
    QRectF top, bottom;
};
// The third argument carries the heights in use so far; it can be empty here because the menu and
// radio modes give their own.
Lines linesFor(int mode) {
    const StatusLineHeights h = statusLineHeights(kLcd, mode, {});
    return {topStatusLine(kLcd, h.top), bottomStatusLine(kLcd, h.bottom)};
}

TEST(LcdGeometry, MainMenuPiecesLieWhereTheWorkedExampleSays) {
    const Lines l = linesFor(ModeMainMenu);
    const QRectF time = timeField(kLcd, l.bottom);
    const auto corners = cornerBars(kLcd, l.top, l.bottom);
    const int rows = menuRows(11);
    // Rows begin 7 below the top of the corner bar and repeat every 28, so row 3 lies at 27 + 7 +
    // 84 = 118. With 6 rows, item 9 is in the right column at row 9 - 6 = 3.
    const QRectF left3 = itemBar(3, rows, corners[0], corners[1]);
    const QRectF right3 = itemBar(9, rows, corners[0], corners[1]);
    struct Case {
        const char* piece;
        QRectF got, want;
    };
    const Case cases[] = {
        {"top line", l.top, {1, 1, 398, 25}},
        {"bottom line", l.bottom, {1, 209, 398, 24}},
        {"title", titleField(kLcd, l.top), {8, 3, 384, 21}},
        {"time", time, {8, 211, 80, 21}},
        {"date", dateField(kLcd, time), {240, 211, 152, 21}},
        {"corner 12", corners[0], {1, 27, 30, 8}},
        {"corner 13", corners[1], {370, 27, 30, 8}},
        {"corner 14", corners[2], {1, 200, 30, 8}},
        {"corner 15", corners[3], {370, 200, 30, 8}},
        {"left bar 3", left3, {1, 34 + 28 * 3, 8, 27}},
        {"right bar 3", right3, {392, 34 + 28 * 3, 8, 27}},
        {"left label", menuLabel(kLcd, left3), {17, 121, 180, 21}},
        {"right label", menuLabel(kLcd, right3), {204, 121, 180, 21}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.piece;
}

TEST(LcdGeometry, TheCursorFramesAnItemInEitherColumn) {
    const Lines l = linesFor(ModeMainMenu);
    const auto corners = cornerBars(kLcd, l.top, l.bottom);
    const QRectF left = itemBar(0, 6, corners[0], corners[1]);
    const QRectF right = itemBar(6, 6, corners[0], corners[1]);
    const double y = 34;
    // The bars come as left, top, right and bottom on the screen, so the item's own bar is covered
    // by bar 0 in the left column but by bar 2 in the right.
    const auto onLeft = cursorBars(kLcd, left, menuLabel(kLcd, left));
    EXPECT_EQ(onLeft[0], QRectF(1, y, 8, 27));
    EXPECT_EQ(onLeft[1], QRectF(1, y, 196, 3));
    EXPECT_EQ(onLeft[2], QRectF(196, y, 3, 27));
    EXPECT_EQ(onLeft[3], QRectF(1, y + 24, 196, 3));
    const auto onRight = cursorBars(kLcd, right, menuLabel(kLcd, right));
    EXPECT_EQ(onRight[0], QRectF(202, y, 3, 27));
    EXPECT_EQ(onRight[1], QRectF(202, y, 191, 3));
    EXPECT_EQ(onRight[2], QRectF(392, y, 8, 27));
    EXPECT_EQ(onRight[3], QRectF(202, y + 24, 191, 3));
}

TEST(LcdGeometry, RadioDisplayHasItsTallTopBandAndFields) {
    const Lines l = linesFor(ModeRadio);
    EXPECT_EQ(l.top.height(), 53) << "234 x 0.225 = 52.65";
    const auto corners = cornerBars(kLcd, l.top, l.bottom);
    EXPECT_EQ(corners[0].y(), 55);
    EXPECT_EQ(itemBar(2, 5, corners[0], corners[1]).y(), 62 + 28 * 2);
    const auto f = radioFields(kLcd);
    EXPECT_EQ(f[2], QRectF(340, 10, 55, 10));
    EXPECT_EQ(f[1], QRectF(340, 20, 55, 10));
    EXPECT_EQ(f[4], QRectF(184, 10, 55, 10));
    EXPECT_EQ(f[3], QRectF(184, 20, 55, 10));
    EXPECT_EQ(f[5], QRectF(239, 20, 101, 10));
    // Field 6 spans the strip of fields 3 and 5 together: 55 + 101 = 156.
    EXPECT_EQ(f[6], QRectF(184, 20, 156, 10));
    EXPECT_EQ(f[0], QRectF(5, 10, 179, 20));
    // The information screens keep the heights the last menu screen gave.
    EXPECT_EQ(statusLineHeights(kLcd, ModeNotImplemented, {53, 24}).top, 53);
}

TEST(LcdGeometry, MenuRowsRoundHalvesToEven) {
    // The argument is the highest index, not the count: 11 / 2 = 5.5 gives 6, while 9 / 2 = 4.5
    // gives 4.
    const std::pair<int, int> cases[] = {{11, 6}, {10, 5}, {9, 4}, {7, 4}, {5, 2}, {0, 0}};
    for (const auto& [upper, rows] : cases) EXPECT_EQ(menuRows(upper), rows) << upper;
}

TEST(LcdGeometry, InformationBoxesAreCentredBetweenTheStatusLines) {
    const Lines l = linesFor(ModeMainMenu);
    const QRectF title = titleField(kLcd, l.top);
    // The middle between the lines is (26 + 209) / 2 = 117.5; a box 42 high starts 21 above it, at
    // 96.5.
    EXPECT_EQ(notImplementedBox(l.top, l.bottom, title), QRectF(1, 96.5, 398, 42));
    const QRectF nav = navPositionBox(l.top, l.bottom, title);
    EXPECT_NEAR(nav.x(), 80.6, 1e-4);
    EXPECT_EQ(nav.y(), 33.5);
    EXPECT_EQ(nav.width(), 298.5);
    EXPECT_EQ(nav.height(), 168);
    EXPECT_EQ(settingsLabel(l.top, title), QRectF(9, 47, 199, 21));
    EXPECT_EQ(versionField(kLcd, l.top, 8), QRectF(232, 3, 160, 22));
    // Placement rounds each value once.
    EXPECT_EQ(placed(QRectF(80.6, 33.5, 298.5, 168)), QRect(81, 34, 299, 168));
}

}  // namespace
