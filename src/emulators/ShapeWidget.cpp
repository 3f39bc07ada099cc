/*
 * Paints single shapes and lines from colours the widgets store. A setter only stores the colour
 * and calls update(), so the drawing itself happens later, in paintEvent().
 */
#include "emulators/ShapeWidget.h"

#include <QPainter>

namespace qm {

ShapeWidget::ShapeWidget(Shape shape, QWidget* parent) : QWidget(parent), shape_(shape) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeWidget::setFillColor(const QColor& colour) {
    if (fill_ == colour) return;
    fill_ = colour;
    update();
}

void ShapeWidget::setBorderColor(const QColor& colour) {
    border_ = colour;
    update();
}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, shape_ != Shape::Rectangle);
    p.setBrush(fill_);
    p.setPen(border_.isValid() ? QPen(border_) : QPen(Qt::NoPen));
    // Half a pixel in from each side, so that a one-pixel outline of the curved shapes stays
    // inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (shape_) {
    case Shape::Rectangle: p.drawRect(rect()); break;
    case Shape::RoundedRectangle: {
        // A twelfth of the shorter side: for r of 120 x 48 the radius is 4.
        const double radius = std::min(r.width(), r.height()) / 12.0;
        p.drawRoundedRect(r, radius, radius);
        break;
    }
    case Shape::Circle: p.drawEllipse(r); break;
    }
}

LineWidget::LineWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void LineWidget::setColor(const QColor& colour) {
    colour_ = colour;
    update();
}

void LineWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(colour_);
    // A square widget counts as horizontal.
    if (width() >= height()) p.drawLine(0, height() / 2, width(), height() / 2);
    else p.drawLine(width() / 2, 0, width() / 2, height());
}

}  // namespace qm
