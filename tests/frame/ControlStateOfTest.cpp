/*
 * Checks two ways of reading widgets: controlStateOf takes one widget's kind and value, while
 * panelOf gathers a keyed set into a panel that applyPanel writes back. The round trip reads a
 * panel, edits it, applies it to the same widgets, and expects a second panelOf to return the
 * edits.
 */
#include "frame/widgets/ControlStateOf.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

using namespace qm;

TEST(ControlStateOf, ReadsCheckBoxesInTheClassicValues) {
    QCheckBox box;
    box.setTristate(true);
    struct Case { Qt::CheckState state; int value; };
    // Qt numbers PartiallyChecked 1 and Checked 2, so a plain cast of the state would swap the
    // last two values.
    for (const Case& c : {Case{Qt::Unchecked, 0}, Case{Qt::Checked, 1}, Case{Qt::PartiallyChecked, 2}}) {
        box.setCheckState(c.state);
        const ControlState s = controlStateOf(&box);
        EXPECT_EQ(s.kind, ControlState::CheckBox);
        EXPECT_EQ(s.value, c.value);
    }
}

TEST(ControlStateOf, ReadsTheComboIndexAndIgnoresOtherWidgets) {
    QComboBox combo;
    EXPECT_EQ(controlStateOf(&combo).value, -1);
    combo.addItems({"a", "b"});
    // Adding items to an empty combo already selects index 0, so choosing 1 shows that the current
    // index is what gets read.
    combo.setCurrentIndex(1);
    EXPECT_EQ(controlStateOf(&combo).kind, ControlState::ComboBox);
    EXPECT_EQ(controlStateOf(&combo).value, 1);
    QLabel label;
    EXPECT_EQ(controlStateOf(&label).kind, ControlState::Other);
    EXPECT_EQ(controlStateOf(nullptr).kind, ControlState::Other);
}

TEST(ControlStateOf, ValuesGoIntoWidgetsAndComeBackAsTheyWere) {
    QWidget window;
    auto* box = new QCheckBox(&window);
    auto* list = new QComboBox(&window);
    list->addItem(QStringLiteral("off"), 0);
    list->addItem(QStringLiteral("40"), 40);
    // Only an editable combo can show a text that none of its items has, which the 25 set below
    // needs.
    list->setEditable(true);
    auto* edit = new QLineEdit(&window);
    const ControlWidgets widgets{{{0, 0}, box}, {{1, 0}, list}, {{2, 3}, edit}};

    // Widgets named in the second argument come back as touched; here that is the combo alone.
    ControlPanel panel = panelOf(widgets, {list});
    EXPECT_FALSE(panel.at({0, 0}).touched);
    EXPECT_TRUE(panel.at({1, 0}).touched);
    EXPECT_EQ(panel.at({1, 0}).itemData, (QList<int>{0, 40}));
    panel.at({0, 0}).check = ControlState::Grey;
    panel.at({0, 0}).enabled = false;
    panel.at({1, 0}).comboIndex = -1;
    panel.at({1, 0}).text = QStringLiteral("25");  // a time no item has stays shown as typed
    panel.at({2, 3}).kind = ControlState::Other;
    panel.at({2, 3}).text = QStringLiteral("12");
    applyPanel(widgets, panel);
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(list->currentText(), QStringLiteral("25"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));

    const ControlPanel again = panelOf(widgets);
    EXPECT_EQ(again.at({0, 0}).check, ControlState::Grey);
    EXPECT_FALSE(again.at({0, 0}).enabled);
    EXPECT_EQ(again.at({1, 0}).text, QStringLiteral("25"));
    EXPECT_EQ(again.at({2, 3}).text, QStringLiteral("12"));
}
