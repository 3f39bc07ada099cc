/*
 * Copies the state of Qt controls into plain values and writes such values back, for one control
 * or for a whole map of them by key. Writing picks the setters by the widget's actual class, not
 * by the stored kind. It leaves a combo box's item list alone, so the box must already hold the
 * items that the stored index refers to.
 */
#include "frame/widgets/ControlStateOf.h"

#include "frame/widgets/ControlBuilding.h"

#include <QLineEdit>

namespace qm {

ControlValue controlValueOf(const QWidget* widget, bool touched) {
    ControlValue v;
    const ControlState state = controlStateOf(widget);
    v.kind = state.kind;
    // Reading the effective state instead would store false under a disabled parent, and writing
    // that back would disable the control itself.
    v.enabled = ownEnabled(widget);
    v.touched = touched;
    if (state.kind == ControlState::CheckBox) v.check = state.value;
    if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
        v.comboIndex = list->currentIndex();
        v.text = list->currentText();
        for (int i = 0; i < list->count(); ++i) {
            v.itemTexts.append(list->itemText(i));
            // Item data that does not convert to a number, or is not set, reads as 0.
            v.itemData.append(list->itemData(i).toInt());
        }
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        v.text = edit->text();
    }
    return v;
}

void applyControlValue(QWidget* widget, const ControlValue& v) {
    widget->setEnabled(v.enabled);
    if (auto* c = qobject_cast<QCheckBox*>(widget)) {
        c->setTristate(v.check == ControlState::Grey);
        c->setCheckState(v.check == ControlState::Checked ? Qt::Checked
                         : v.check == ControlState::Grey  ? Qt::PartiallyChecked
                                                          : Qt::Unchecked);
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
        list->setCurrentIndex(v.comboIndex);
        // Comes after the index, because selecting -1 clears the edit field.
        if (list->isEditable() && v.comboIndex < 0) list->setEditText(v.text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(v.text);
    }
}

ControlPanel panelOf(const ControlWidgets& controls, const QSet<const QWidget*>& touched) {
    ControlPanel panel;
    // A null widget gets no entry, so the panel can hold fewer keys than the map.
    for (const auto& [key, widget] : controls)
        if (widget) panel[key] = controlValueOf(widget, touched.contains(widget));
    return panel;
}

void applyPanel(const ControlWidgets& controls, const ControlPanel& panel) {
    for (const auto& [key, value] : panel) {
        const auto found = controls.find(key);
        if (found != controls.end() && found->second) applyControlValue(found->second, value);
    }
}

}  // namespace qm
