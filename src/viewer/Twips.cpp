/*
 * Converts between pixels and twips at the primary screen's logical DPI, with separate factors
 * across and down, and measures text widths through the same conversion.
 */
#include "viewer/Twips.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <cmath>

namespace qm {

namespace {
constexpr double kTwipsPerInch = 1440.0;

// Falls back to 96 without a primary screen or a positive DPI, so the conversions never divide by
// zero.
double logicalDpi(bool across) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? (across ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96.0;
    return dpi > 0 ? dpi : 96.0;
}
}  // namespace

double twipsPerPixelX() { return kTwipsPerInch / logicalDpi(true); }
double twipsPerPixelY() { return kTwipsPerInch / logicalDpi(false); }

int pixelsToTwipsX(int pixels) { return int(std::lround(pixels * twipsPerPixelX())); }
int pixelsToTwipsY(int pixels) { return int(std::lround(pixels * twipsPerPixelY())); }
// Rounds to the nearest pixel, halves away from zero, so a round trip can change the value: at 120
// DPI, 30 twips are 2.5 pixels, giving 3, which convert back to 36.
int twipsToPixelsX(int twips) { return int(std::lround(twips / twipsPerPixelX())); }
int twipsToPixelsY(int twips) { return int(std::lround(twips / twipsPerPixelY())); }

int scrollBarExtentPixels(const QWidget* widget) {
    const QStyle* style = widget ? widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
}

int textWidthTwips(const QFont& font, const QString& text) {
    return pixelsToTwipsX(QFontMetrics(font).horizontalAdvance(text));
}

}  // namespace qm
