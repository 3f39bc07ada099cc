/*
 * Computes the rectangles of the LCD's pieces as pure functions, each built on rectangles placed
 * earlier. The status lines come first, and the title, time, corner bars and centred boxes hang on
 * them. A menu continues from the corner bars to item bars, from those to labels, and from both to
 * the cursor frame. Nothing is kept between calls, so a caller must pass the rectangles in that
 * order.
 */
#include "emulators/obm/LcdGeometry.h"

#include "frame/core/Rounding.h"

#include <QWidget>

#include <cmath>

namespace qm::obm::lcd {

namespace {
// QRectF stores double precision, so each value read from one is narrowed again to keep the
// arithmetic in single precision.
float f(double v) { return float(v); }
QRectF box(float x, float y, float w, float h) { return QRectF(x, y, w, h); }
float bottomOf(const QRectF& r) { return f(r.y()) + f(r.height()); }
}  // namespace

// Only the radio screen scales its top line: an LCD 210 high gives 47.25, rounded to 47.
StatusLineHeights statusLineHeights(const QRectF& lcd, int displayMode, StatusLineHeights current) {
    if (displayMode == ModeClock || displayMode == ModeMainMenu) return {25, 24};
    if (displayMode == ModeRadio) return {float(roundHalfEven(f(lcd.height()) * 0.225f)), 24};
    return current;
}

QRectF topStatusLine(const QRectF& lcd, float height) {
    return box(f(lcd.x()) + 1, f(lcd.y()) + 1, f(lcd.width()) - 2, height);
}

QRectF bottomStatusLine(const QRectF& lcd, float height) {
    return box(f(lcd.x()) + 1, f(lcd.y()) + f(lcd.height()) - height - 1, f(lcd.width()) - 2, height);
}

QRectF titleField(const QRectF& lcd, const QRectF& topLine) {
    return box(f(lcd.x()) + 8, f(topLine.y()) + 2, f(lcd.width()) - 16, f(topLine.height()) - 4);
}

QRectF timeField(const QRectF& lcd, const QRectF& bottomLine) {
    return box(f(lcd.x()) + 8, f(bottomLine.y()) + 2, f(lcd.width()) * 0.2f, f(bottomLine.height()) - 3);
}

QRectF dateField(const QRectF& lcd, const QRectF& time) {
    const float width = f(lcd.width()) * 0.4f - 8;
    return box(f(lcd.x()) + f(lcd.width()) - width - 8, f(time.y()), width, f(time.height()));
}

// Twelve texts have the upper index 11, and 5.5 rounds to 6 rows per column.
int menuRows(int upperIndex) { return int(roundHalfEven(upperIndex / 2.0)); }

std::array<QRectF, 4> cornerBars(const QRectF& lcd, const QRectF& topLine, const QRectF& bottomLine) {
    const float width = std::floor(f(lcd.width()) * 0.075f);
    const float height = 8;
    const QRectF b12 = box(f(topLine.x()), bottomOf(topLine) + 1, width, height);
    const QRectF b13 = box(f(topLine.x()) + f(topLine.width()) - width + 1, f(b12.y()), width, height);
    const QRectF b14 = box(f(b12.x()), f(bottomLine.y()) - 1 - height, width, height);
    const QRectF b15 = box(f(b13.x()), f(b14.y()), width, height);
    return {b12, b13, b14, b15};
}

// Indexes from `rows` on belong to the right column: with 6 rows, index 8 is row 2 there, 56 below
// the first bar. The step is 28, one more than the bar height, which leaves a gap of one between
// bars.
QRectF itemBar(int index, int rows, const QRectF& corner12, const QRectF& corner13) {
    const int row = index < rows ? index : index - rows;
    const float top = f(corner12.y()) + f(corner12.height()) - 1 + float(row) * (kItemBarHeight + 1);
    const float left = index < rows ? f(corner12.x()) : f(corner13.x()) + f(corner13.width()) - kItemBarWidth;
    return box(left, top, kItemBarWidth, kItemBarHeight);
}

// The column is read from the bar's position, not its index: a bar starting less than 10 from the
// LCD's left edge is in the left column.
bool inLeftColumn(const QRectF& lcd, const QRectF& bar) { return f(lcd.x()) + 10 > f(bar.x()); }

// With an LCD 400 wide and bars of 8, a label is 200 - 16 - 4 = 180 wide. In the right column it
// starts at 400 - 16 - 180 = 204.
QRectF menuLabel(const QRectF& lcd, const QRectF& bar) {
    const float width = f(lcd.width()) / 2 - 2 * f(bar.width()) - 4;
    const float left = inLeftColumn(lcd, bar) ? f(bar.x()) + 2 * f(bar.width())
                                              : f(lcd.x()) + f(lcd.width()) - 2 * f(bar.width()) - width;
    return box(left, f(bar.y()) + 3, width, f(bar.height()) - 6);
}

// The edge on the item bar's side takes the bar's full width and the opposite edge is 3 wide, so
// the two columns mirror each other. The top edge is computed from the left one, and the right and
// bottom edges from the top one, so this order must stay.
std::array<QRectF, 4> cursorBars(const QRectF& lcd, const QRectF& bar, const QRectF& label) {
    const bool left = inLeftColumn(lcd, bar);
    const QRectF c16 = left ? box(f(bar.x()), f(bar.y()), f(bar.width()), f(bar.height()))
                            : box(f(label.x()) - 3 + 1, f(bar.y()), 3, f(bar.height()));
    const QRectF c17 = box(f(c16.x()), f(c16.y()), f(label.width()) + f(c16.width()) + f(bar.width()), 3);
    const float rightWidth = left ? 3 : f(bar.width());
    const QRectF c18 = box(f(c17.x()) + f(c17.width()) - 1, f(c17.y()), rightWidth, f(c16.height()));
    const QRectF c19 = box(f(c16.x()), f(c16.y()) + f(c16.height()) - f(c17.height()), f(c17.width()),
                           f(c17.height()));
    return {c16, c17, c18, c19};
}

std::array<QRectF, 7> radioFields(const QRectF& lcd) {
    const float w = kRadioFieldWidth, h = kRadioFieldHeight;
    const float L = f(lcd.x()), T = f(lcd.y()), W = f(lcd.width());
    std::array<QRectF, 7> r;
    // The rows are settled first with x = 0, then the columns from the outside in. Field 3 takes
    // its x from field 4, and field 5 fills the gap between 3 and 1. With L = 0 and W = 400, field
    // 1 starts at 340, field 4 at 184, and field 5 runs from 239 to 340.
    r[2] = box(0, T + 10, w, h);
    r[4] = box(0, f(r[2].y()), w, h);
    r[1] = box(0, f(r[2].y()) + h, w, h);
    r[3] = box(0, f(r[1].y()), w, h);
    r[5] = box(0, f(r[1].y()), w, h);
    r[1].moveLeft(L + W - w - 5);
    r[2].moveLeft(f(r[1].x()));
    r[4].moveLeft(L + W * 0.46f);
    r[3].moveLeft(f(r[4].x()));
    const float left5 = f(r[3].x()) + f(r[3].width());
    r[5] = box(left5, f(r[5].y()), f(r[1].x()) - left5, h);
    r[6] = box(f(r[3].x()), f(r[3].y()), f(r[1].x()) - f(r[3].x()), h);
    r[0] = box(L + 5, f(r[4].y()), f(r[4].x()) - (L + 5), f(r[3].height()) + f(r[4].height()));
    return r;
}

// A top line ending at 26 and a bottom line at 175 leave 149; a box of 40 leaves 109 spare, so its
// top is 80.5. A box taller than the gap gets a negative spare and starts above the top line's
// lower edge.
float centredTop(const QRectF& topLine, const QRectF& bottomLine, float boxHeight) {
    const float above = bottomOf(topLine);
    const float free = float(roundHalfEven(f(bottomLine.y()) - above));
    const float spare = float(roundHalfEven(free - boxHeight));
    return above + spare / 2;
}

QRectF notImplementedBox(const QRectF& topLine, const QRectF& bottomLine, const QRectF& title) {
    const float height = 2 * f(title.height());
    return box(f(topLine.x()), centredTop(topLine, bottomLine, height), f(topLine.width()), height);
}

QRectF navPositionBox(const QRectF& topLine, const QRectF& bottomLine, const QRectF& title) {
    const float height = 8 * f(title.height());
    return box(f(topLine.x()) + 0.2f * f(topLine.width()), centredTop(topLine, bottomLine, height),
               0.75f * f(topLine.width()), height);
}

QRectF settingsLabel(const QRectF& topLine, const QRectF& title) {
    const float height = f(title.height());
    return box(f(topLine.x()) + 8, bottomOf(topLine) + height, f(topLine.width()) / 2, height);
}

QRectF versionField(const QRectF& lcd, const QRectF& topLine, float bar0Width) {
    const float width = f(lcd.width()) * 0.4f;
    return box(f(lcd.x()) + f(lcd.width()) - width - bar0Width, f(topLine.y()) + 2, width,
               f(topLine.height()) - 3);
}

// Position and size are rounded separately, halves away from zero, so the far edge can shift by a
// pixel: x 10.5 with width 20.5 ends at 11 + 21 = 32.
QRect placed(const QRectF& r) {
    return QRect(int(std::lround(r.x())), int(std::lround(r.y())), int(std::lround(r.width())),
                 int(std::lround(r.height())));
}

void place(QWidget* w, const QRectF& r) { w->setGeometry(placed(r)); }

}  // namespace qm::obm::lcd
