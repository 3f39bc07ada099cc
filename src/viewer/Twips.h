#pragma once
// Twips (1440 per inch) and pixels, by the screen's logical DPI, and the sizes the viewer measures in twips.
#include <QString>

class QFont;
class QWidget;

namespace qm {

// Twips per pixel across and down (15 at 96 DPI).
double twipsPerPixelX();
double twipsPerPixelY();

int pixelsToTwipsX(int pixels);
int pixelsToTwipsY(int pixels);
int twipsToPixelsX(int twips);
int twipsToPixelsY(int twips);

// The thickness of a scroll bar in pixels, in the widget's style (the application style without one).
int scrollBarExtentPixels(const QWidget* widget = nullptr);

// The width of the text in the font, in twips.
int textWidthTwips(const QFont& font, const QString& text);

}  // namespace qm
