/*
 * Converts between pixels and twips at the primary screen's logical resolution, taken separately
 * across and down.
 */
#include "frame/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace qm {

namespace {
constexpr double kTwipsPerInch = 1440.0;

double dpi(bool horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, or with a resolution of 0, 96 dots per inch count, which makes 1440 / 96 =
    // 15 twips a pixel.
    const double d = screen ? (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96.0;
    return d > 0 ? d : 96.0;
}
}  // namespace

double twipsPerPixelX() { return kTwipsPerInch / dpi(true); }
double twipsPerPixelY() { return kTwipsPerInch / dpi(false); }

int pixelsToTwipsX(int pixels) { return int(std::lround(pixels * twipsPerPixelX())); }
int pixelsToTwipsY(int pixels) { return int(std::lround(pixels * twipsPerPixelY())); }
// At 15 twips a pixel, 100 twips are 6.67 and round to 7 pixels.
int twipsToPixelsX(double twips) { return int(std::lround(twips / twipsPerPixelX())); }
int twipsToPixelsY(double twips) { return int(std::lround(twips / twipsPerPixelY())); }

}  // namespace qm
