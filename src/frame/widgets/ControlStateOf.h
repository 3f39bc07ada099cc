#pragma once
// Turns widgets into the control states that code without widgets reads (a check box or a combo box as a
// ControlState; a check box, combo box or text box as a ControlValue), and puts such values back.
#include "frame/core/ControlState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSet>

#include <map>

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

// A check box, combo box (with its items) or text box as it stands; enabled is its own state, not its parent's.
ControlValue controlValueOf(const QWidget* widget, bool touched = false);
// Sets what the value says: the enabled state, a check box's state (grey makes it three-state), a combo box's
// selection (an editable one without a selection shows the text), a text box's text.
void applyControlValue(QWidget* widget, const ControlValue& value);

// The controls of a window by key, read and set as one.
using ControlWidgets = std::map<ControlKey, QWidget*>;
ControlPanel panelOf(const ControlWidgets& controls, const QSet<const QWidget*>& touched = {});
void applyPanel(const ControlWidgets& controls, const ControlPanel& panel);

}  // namespace qm
