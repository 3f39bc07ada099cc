#pragma once
// Twips (1440 per inch) at the screen's logical resolution: the unit of stored window bounds and sizes.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qm {

inline double logicalDpi(Qt::Orientation orientation = Qt::Horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = !screen ? 0.0
                       : orientation == Qt::Horizontal ? screen->logicalDotsPerInchX()
                                                       : screen->logicalDotsPerInchY();
    return dpi > 0.0 ? dpi : 96.0;
}

inline double twipsPerPixel(Qt::Orientation orientation = Qt::Horizontal) { return 1440.0 / logicalDpi(orientation); }

inline int pixelsToTwips(int pixels, Qt::Orientation orientation = Qt::Horizontal) {
    return int(std::lround(pixels * twipsPerPixel(orientation)));
}

// Stored values may be anything; the result stays within what a widget accepts.
inline int twipsToPixels(double twips, Qt::Orientation orientation = Qt::Horizontal) {
    if (!std::isfinite(twips)) return 0;
    const double pixels = std::clamp(twips / twipsPerPixel(orientation), -double(QWIDGETSIZE_MAX), double(QWIDGETSIZE_MAX));
    return int(std::lround(pixels));
}

}  // namespace qm
