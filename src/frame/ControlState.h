#pragma once
// What code without widgets needs to know of a check box or a combo box: its kind and its value. Window code
// builds it from the widget (frame/ControlStateOf.h).
namespace qm {

struct ControlState {
    enum Kind { CheckBox, ComboBox, Other };
    // Check-box values in the classic form.
    static constexpr int Unchecked = 0;
    static constexpr int Checked = 1;
    static constexpr int Grey = 2;

    Kind kind = Other;
    int value = 0;  // check box: Unchecked, Checked or Grey; combo box: the list index, -1 with no selection

    static constexpr ControlState checkBox(int value) { return {CheckBox, value}; }
    static constexpr ControlState comboBox(int index) { return {ComboBox, index}; }
    static constexpr ControlState other() { return {Other, 0}; }
};

}  // namespace qm
