#pragma once
// A monitor model's bezel as data: its frame (the gaps around the LCD, or the frame's and the LCD's rectangles),
// and every control it shows, in drawing order, with its place, size, caption and fill. Lengths are kept in the
// table's unit ("px" or "twips") with their fractions and made whole pixels only at placement.
#include <QColor>
#include <QRect>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

#include "emulators/obm/BezelFrame.h"

namespace qm::obm {

enum class BezelControl { Button, Volume, KnobTurn, VolumeControl, Knob, OnLed, Led, Line, Label, Rect };

struct BezelItem {
    BezelControl control = BezelControl::Button;
    int index = 0;
    QRectF rect;                     // in the table's unit
    std::optional<QString> caption;  // replaces the key's standard caption, or the label's text
    std::optional<QColor> fill;
};

struct BezelTable {
    QString model;
    bool twips = false;
    std::optional<FrameGaps> gaps;  // the frame by its gaps around the LCD (pixels) ...
    QRectF frame;                   // ... or placed with the LCD, in the table's unit
    QRectF lcd;
    QColor frameFill = QColor::fromRgb(kFrameColour);
    std::vector<BezelItem> items;
};

// Limits of the controls a table may name.
constexpr int kButtonCount = 57;
constexpr int kMaxRects = 16;

// Reads a table; a malformed one raises 5 naming what is wrong.
BezelTable parseBezelTable(const QByteArray& json);
// Reads a table file (a resource path too); a missing file raises 53.
BezelTable loadBezelTable(const QString& path);

// A rectangle in the table's unit, in pixels, made whole.
QRect toPixels(const QRectF& rect, bool twips);

}  // namespace qm::obm
