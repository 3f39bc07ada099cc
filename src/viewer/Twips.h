#pragma once
// What the viewer measures in twips beyond the conversions of frame/Twips.h: the size of one pixel, scroll-bar
// thickness and text widths.
#include "frame/Twips.h"

#include <QString>

class QFont;
class QWidget;

namespace qm {

// Twips per pixel across and down (15 at 96 DPI).
double twipsPerPixelX();
double twipsPerPixelY();

// The thickness of a scroll bar in pixels, in the widget's style (the application style without one).
int scrollBarExtentPixels(const QWidget* widget = nullptr);

// The width of the text in the font, in twips.
int textWidthTwips(const QFont& font, const QString& text);

}  // namespace qm
