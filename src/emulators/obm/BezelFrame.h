#pragma once
// The frame every bezel shares: the grey frame around the 400 x 234 LCD, the window's inner area around the
// frame, and a caption padded with blanks to its button's width.
#include <QFontMetricsF>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QString>

namespace qm::obm {

constexpr float kLcdWidth = 400;
constexpr float kLcdHeight = 234;
constexpr QRgb kFrameColour = 0x808080;

struct FrameGaps {
    int left = 0, right = 0, top = 0, bottom = 0;
};

struct FramePlacement {
    QRectF frame;
    QRectF lcd;
};

// The frame at (10, 100) with the gaps around the LCD, in pixels.
FramePlacement frameForGaps(const FrameGaps& gaps);
// The window's inner area: one frame-left margin beyond the frame to the right and below it.
QSizeF innerSizeForFrame(const QRectF& frame);

// Left (0) or right (1) alignment: blanks are added at the end (0) or the start (1) while the button's width
// less 200 is more than the caption's width. Other alignments, and buttons up to 200 wide, keep the caption.
QString alignedCaption(const QString& caption, double buttonWidth, const QFontMetricsF& metrics, int alignment);

}  // namespace qm::obm
