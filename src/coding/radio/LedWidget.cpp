/*
 * Draws the lamp from one flag: setOn stores it and asks for a repaint, and paintEvent takes its
 * brush from fillColor.
 */
#include "coding/radio/LedWidget.h"

#include <QPainter>

namespace qm {

LedWidget::LedWidget(QWidget* parent) : QWidget(parent) {}

void LedWidget::setOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    update();
}

QColor LedWidget::fillColor() const { return on_ ? QColor(0x00, 0xFF, 0x00) : palette().color(QPalette::Window); }

void LedWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(fillColor());
    // One pixel less, so that the outline stays inside the widget.
    const int side = qMin(width(), height()) - 1;
    p.drawEllipse(QRect(0, 0, side, side));
}

}  // namespace qm
