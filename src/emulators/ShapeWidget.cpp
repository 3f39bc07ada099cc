#include "emulators/ShapeWidget.h"

#include <QPainter>

namespace qm {

ShapeWidget::ShapeWidget(Form form, const QColor& colour, QWidget* parent, bool filled)
    : QWidget(parent), form_(form), colour_(colour), filled_(filled) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeWidget::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(filled_ ? QPen(Qt::NoPen) : QPen(colour_, 1.0));
    p.setBrush(filled_ ? QBrush(colour_) : QBrush(Qt::NoBrush));
    if (form_ == Form::Ellipse) p.drawEllipse(box);
    else p.drawRect(box);
}

}  // namespace qm
