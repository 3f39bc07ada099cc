#pragma once
// What code without widgets needs to know of a control: its kind and its value, and for code that fills and reads
// a set of controls (the coding maps) the whole state it sets and takes back. Window code builds both from the
// widgets (frame/widgets/ControlStateOf.h).
#include <QList>
#include <QString>
#include <QStringList>

#include <compare>
#include <map>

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

// One control of a window: which one (the window's own numbering) and its index in a control array.
struct ControlKey {
    int control = 0;
    int index = 0;
    friend constexpr auto operator<=>(const ControlKey&, const ControlKey&) = default;
};

// A control's whole state: what code without widgets sets on it and reads back.
struct ControlValue {
    ControlState::Kind kind = ControlState::CheckBox;  // Other: a text box
    int check = ControlState::Unchecked;               // check box: Unchecked, Checked or Grey (some bits set)
    bool enabled = true;
    int comboIndex = -1;     // combo box: the selected item, -1 for none
    QString text;            // combo box or text box: the text shown
    QStringList itemTexts;   // combo box: its items
    QList<int> itemData;
    bool touched = false;    // changed by the user since it was last filled
};

// The controls of a window by key.
using ControlPanel = std::map<ControlKey, ControlValue>;

}  // namespace qm
