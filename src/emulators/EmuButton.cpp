#include "emulators/EmuButton.h"

#include <QMouseEvent>
#include <QScopedValueRollback>

namespace qm {

EmuButton::EmuButton(QWidget* parent) : EmuButton(QString(), parent) {}

EmuButton::EmuButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setAutoDefault(false);
    connect(this, &QAbstractButton::clicked, this, &EmuButton::onClicked);
}

void EmuButton::mousePressEvent(QMouseEvent* e) {
    // A second mouse button while one is held sends nothing: each press pairs with one release.
    if (held_ == Qt::NoButton && isEnabled()) {
        held_ = e->button();
        emit keyPressed(code_);
    }
    QPushButton::mousePressEvent(e);
    e->accept();
}

void EmuButton::mouseReleaseEvent(QMouseEvent* e) {
    {
        const QScopedValueRollback inRelease(inMouseRelease_, true);
        QPushButton::mouseReleaseEvent(e);
    }
    e->accept();
    if (held_ != Qt::NoButton && e->button() == held_) {
        held_ = Qt::NoButton;
        emit keyReleased(code_);
    }
}

void EmuButton::onClicked() {
    // The mouse's own click is handled by the release above; this is the keyboard's.
    if (!inMouseRelease_ && held_ == Qt::NoButton) emit keyReleased(code_);
}

}  // namespace qm
