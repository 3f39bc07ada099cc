#pragma once
// Where the screens of the emulated LCD put their pieces, from the LCD's rectangle (L, T, W, H) and the pieces
// placed before them, in single precision; values are made whole only where the screens say so, and at placement.
#include <QRect>
#include <QRectF>
#include <QRgb>

#include <array>

class QWidget;

namespace qm::obm {

// The screens, by DisplayMode.
enum DisplayModeValue : qint16 {
    ModeOff = 0, ModeClock = 1, ModeMainMenu = 2, ModeRadio = 3, ModeNavPosition = 4, ModeSettings = 5,
    ModeNotImplemented = 6
};

namespace lcd {

// Colours of the screens.
inline constexpr QRgb kLitColour = 0x282060;         // &H602028
inline constexpr QRgb kOffColour = 0x404040;         // &H404040
inline constexpr QRgb kStatusLineColour = 0x508DBA;  // &HBA8D50
inline constexpr QRgb kBarColour = 0x80AFC3;         // &HC3AF80
inline constexpr QRgb kCursorColour = 0xFF8000;      // &H0080FF

constexpr float kItemBarWidth = 8;
constexpr float kItemBarHeight = 27;
constexpr float kRadioFieldWidth = 55;
constexpr float kRadioFieldHeight = 10;

struct StatusLineHeights {
    float top = 0;     // status field 1
    float bottom = 0;  // status field 0
};

// The heights a screen gives the status lines; screens without their own keep `current`.
StatusLineHeights statusLineHeights(const QRectF& lcd, int displayMode, StatusLineHeights current);
QRectF topStatusLine(const QRectF& lcd, float height);
QRectF bottomStatusLine(const QRectF& lcd, float height);
QRectF titleField(const QRectF& lcd, const QRectF& topLine);
QRectF timeField(const QRectF& lcd, const QRectF& bottomLine);
QRectF dateField(const QRectF& lcd, const QRectF& timeField);

// Rows per menu column for the texts 0..upperIndex: upperIndex / 2, halves to even.
int menuRows(int upperIndex);
// Corner bars 12 to 15: top left, top right, bottom left, bottom right of the menu area.
std::array<QRectF, 4> cornerBars(const QRectF& lcd, const QRectF& topLine, const QRectF& bottomLine);
// Item bar `index` of a menu with `rows` rows per column, beside the corner bars 12 and 13.
QRectF itemBar(int index, int rows, const QRectF& corner12, const QRectF& corner13);
bool inLeftColumn(const QRectF& lcd, const QRectF& bar);
QRectF menuLabel(const QRectF& lcd, const QRectF& bar);
// Cursor bars 16 to 19: left, top, right and bottom edge of the frame around an item.
std::array<QRectF, 4> cursorBars(const QRectF& lcd, const QRectF& bar, const QRectF& label);

// The radio display's fields 0 to 6.
std::array<QRectF, 7> radioFields(const QRectF& lcd);

// The top of a box centred between the status lines.
float centredTop(const QRectF& topLine, const QRectF& bottomLine, float boxHeight);
QRectF notImplementedBox(const QRectF& topLine, const QRectF& bottomLine, const QRectF& title);
QRectF navPositionBox(const QRectF& topLine, const QRectF& bottomLine, const QRectF& title);
QRectF settingsLabel(const QRectF& topLine, const QRectF& title);
QRectF versionField(const QRectF& lcd, const QRectF& topLine, float bar0Width);

// The rectangle as placed on the window.
QRect placed(const QRectF& r);
// Gives `w` that place.
void place(QWidget* w, const QRectF& r);

}  // namespace lcd
}  // namespace qm::obm
