/*
 * Asks Qt's style for the scroll-bar thickness in pixels, and converts a text's advance width, not
 * its inked bounds, to twips.
 */
#include "viewer/TextMetrics.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

namespace qm {

int scrollBarExtentPixels(const QWidget* widget) {
    const QStyle* style = widget ? widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
}

int textWidthTwips(const QFont& font, const QString& text) {
    return pixelsToTwipsX(QFontMetrics(font).horizontalAdvance(text));
}

}  // namespace qm
