/*
 * Turns mouse events into press, release and click signals, with held_ pairing each release with
 * its press; the mouse handlers never call the base class, so the mouse causes no clicked signal
 * that would activate the key twice.
 */
#include "emulators/EmuButton.h"

#include <QMouseEvent>

namespace qm {

EmuButton::EmuButton(QWidget* parent) : QPushButton(parent) {
    setFocusPolicy(Qt::TabFocus);
    setAutoDefault(false);
    // The keyboard's click (Space or Enter) is the only way QAbstractButton::clicked comes from here.
    connect(this, &QAbstractButton::clicked, this, [this] { emit activated(false); });
}

void EmuButton::mousePressEvent(QMouseEvent* e) {
    const Qt::MouseButton button = e->button();
    e->accept();
    if (button == Qt::NoButton || held_.testFlag(button)) return;
    held_ |= button;
    if (button == Qt::LeftButton) setDown(true);
    emit mouseDown(button);
}

void EmuButton::mouseReleaseEvent(QMouseEvent* e) {
    const Qt::MouseButton button = e->button();
    e->accept();
    // A release whose press this key did not see sends nothing.
    if (!held_.testFlag(button)) return;
    held_ &= ~Qt::MouseButtons(button);
    const bool over = rect().contains(e->position().toPoint());
    if (button == Qt::LeftButton) setDown(false);
    emit mouseUp(button);
    if (button == Qt::LeftButton && over) emit activated(true);
}

void EmuButton::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    // Dragging off the key only changes its look; mouseUp still waits for the button to come up.
    if (held_.testFlag(Qt::LeftButton)) setDown(rect().contains(e->position().toPoint()));
}

}  // namespace qm
