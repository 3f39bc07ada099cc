#pragma once
// What the viewer measures beyond the conversions of frame/widgets/Twips.h: scroll-bar thickness and text widths.
#include "frame/widgets/Twips.h"

#include <QString>

class QFont;
class QWidget;

namespace qm {

// The thickness of a scroll bar in pixels, in the widget's style (the application style without one).
int scrollBarExtentPixels(const QWidget* widget = nullptr);

// The width of the text in the font, in twips.
int textWidthTwips(const QFont& font, const QString& text);

}  // namespace qm
