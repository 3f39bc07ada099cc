#pragma once
// Twips (1440 per inch) at the screen's logical resolution: the unit of stored window bounds and sizes.
#include <QGuiApplication>
#include <QScreen>
#include <QSize>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

constexpr int kTwipsPerInch = 1440;

inline double logicalDpi(Qt::Orientation orientation = Qt::Horizontal) {
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    const double dpi = !screen ? 0.0
                       : orientation == Qt::Horizontal ? screen->logicalDotsPerInchX()
                                                       : screen->logicalDotsPerInchY();
    return dpi > 0.0 ? dpi : 96.0;
}

inline double twipsPerPixel(Qt::Orientation orientation = Qt::Horizontal) {
    return kTwipsPerInch / logicalDpi(orientation);
}

inline int pixelsToTwips(int pixels, Qt::Orientation orientation = Qt::Horizontal) {
    const long long twips = std::llround(double(pixels) * twipsPerPixel(orientation));
    return int(std::clamp<long long>(twips, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Stored values may be anything; the result stays within what a widget accepts.
inline int twipsToPixels(double twips, Qt::Orientation orientation = Qt::Horizontal) {
    if (!std::isfinite(twips)) return 0;
    const double pixels =
        std::clamp(twips / twipsPerPixel(orientation), -double(QWIDGETSIZE_MAX), double(QWIDGETSIZE_MAX));
    return int(std::lround(pixels));
}

inline int twipsToPixelsX(int twips) { return twipsToPixels(twips, Qt::Horizontal); }
inline int twipsToPixelsY(int twips) { return twipsToPixels(twips, Qt::Vertical); }
inline int pixelsToTwipsX(int pixels) { return pixelsToTwips(pixels, Qt::Horizontal); }
inline int pixelsToTwipsY(int pixels) { return pixelsToTwips(pixels, Qt::Vertical); }

// A size given as width x height in twips.
inline QSize twipsToPixels(int widthTwips, int heightTwips) {
    return {twipsToPixelsX(widthTwips), twipsToPixelsY(heightTwips)};
}

}  // namespace qm
