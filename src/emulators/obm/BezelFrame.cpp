/*
 * Works out a bezel's frame, LCD and window sizes, and pads captions with blanks.
 */
#include "emulators/obm/BezelFrame.h"

namespace qm::obm {

FramePlacement frameForGaps(const FrameGaps& gaps) {
    const QRectF frame(10, 100, gaps.left + kLcdWidth + gaps.right, gaps.top + kLcdHeight + gaps.bottom);
    const QRectF lcd(frame.x() + gaps.left, frame.y() + gaps.top, kLcdWidth, kLcdHeight);
    return {frame, lcd};
}

QSizeF innerSizeForFrame(const QRectF& frame) {
    // The frame's x serves as margin left, right and below, its y as the space above: a 440 x 300
    // frame at (10, 100) gives 460 x 410.
    return {frame.width() + 2 * frame.x(), frame.height() + frame.y() + frame.x()};
}

QString alignedCaption(const QString& caption, double buttonWidth, const QFontMetricsF& metrics, int alignment) {
    if (alignment != 0 && alignment != 1) return caption;
    // With a blank of no width the loop below would never end.
    if (metrics.horizontalAdvance(QLatin1Char(' ')) <= 0) return caption;
    QString text = caption;
    // A blank always has a width, so the loop ends.
    while (buttonWidth - 200 > metrics.horizontalAdvance(text)) {
        if (alignment == 0) text.append(QLatin1Char(' '));
        else text.prepend(QLatin1Char(' '));
    }
    return text;
}

}  // namespace qm::obm
