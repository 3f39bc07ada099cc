#pragma once
// Twips (1440 per inch) <-> pixels at the screen's logical resolution. Window bounds and sizes that the program
// stores or compares are in twips.
#include <QGuiApplication>
#include <QScreen>
#include <QSize>

namespace qm {

constexpr int kTwipsPerInch = 1440;

namespace twips_detail {
inline QScreen* screen() { return qGuiApp ? QGuiApplication::primaryScreen() : nullptr; }
inline double dpiX() {
    const QScreen* s = screen();
    return s && s->logicalDotsPerInchX() > 0 ? s->logicalDotsPerInchX() : 96.0;
}
inline double dpiY() {
    const QScreen* s = screen();
    return s && s->logicalDotsPerInchY() > 0 ? s->logicalDotsPerInchY() : 96.0;
}
}  // namespace twips_detail

inline int twipsToPixelsX(int twips) { return qRound(twips * twips_detail::dpiX() / kTwipsPerInch); }
inline int twipsToPixelsY(int twips) { return qRound(twips * twips_detail::dpiY() / kTwipsPerInch); }
inline int pixelsToTwipsX(int pixels) { return qRound(pixels * kTwipsPerInch / twips_detail::dpiX()); }
inline int pixelsToTwipsY(int pixels) { return qRound(pixels * kTwipsPerInch / twips_detail::dpiY()); }

// A size given as width x height in twips.
inline QSize twipsToPixels(int widthTwips, int heightTwips) {
    return {twipsToPixelsX(widthTwips), twipsToPixelsY(heightTwips)};
}

}  // namespace qm
