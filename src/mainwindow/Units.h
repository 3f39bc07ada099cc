#pragma once
// Twips (1440 per inch) and pixels by the primary screen's logical DPI, for the main window's sizes.
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace qm::mw {

inline double dotsPerInch(bool horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96.0;
    return dpi > 0 ? dpi : 96.0;
}
inline double twipsPerPixelX() { return 1440.0 / dotsPerInch(true); }
inline double twipsPerPixelY() { return 1440.0 / dotsPerInch(false); }
inline int pixelsToTwipsX(double pixels) { return int(std::lround(pixels * twipsPerPixelX())); }
inline int pixelsToTwipsY(double pixels) { return int(std::lround(pixels * twipsPerPixelY())); }
inline int twipsToPixelsX(double twips) { return int(std::lround(twips / twipsPerPixelX())); }
inline int twipsToPixelsY(double twips) { return int(std::lround(twips / twipsPerPixelY())); }

}  // namespace qm::mw
