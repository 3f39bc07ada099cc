#pragma once
// Turns a check box or a combo box into the ControlState that code without widgets reads.
#include "frame/ControlState.h"

#include <QCheckBox>
#include <QComboBox>

namespace qm {

inline ControlState controlStateOf(const QWidget* widget) {
    if (const auto* check = qobject_cast<const QCheckBox*>(widget)) {
        switch (check->checkState()) {
        case Qt::Checked: return ControlState::checkBox(ControlState::Checked);
        case Qt::PartiallyChecked: return ControlState::checkBox(ControlState::Grey);
        case Qt::Unchecked: break;
        }
        return ControlState::checkBox(ControlState::Unchecked);
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return ControlState::comboBox(combo->currentIndex());
    return ControlState::other();
}

}  // namespace qm
