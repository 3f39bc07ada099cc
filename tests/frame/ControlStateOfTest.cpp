#include "frame/ControlStateOf.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace qm;

TEST(ControlStateOf, ReadsCheckBoxesInTheClassicValues) {
    QCheckBox box;
    box.setTristate(true);
    struct Case { Qt::CheckState state; int value; };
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
    combo.setCurrentIndex(1);
    EXPECT_EQ(controlStateOf(&combo).kind, ControlState::ComboBox);
    EXPECT_EQ(controlStateOf(&combo).value, 1);
    QLabel label;
    EXPECT_EQ(controlStateOf(&label).kind, ControlState::Other);
    EXPECT_EQ(controlStateOf(nullptr).kind, ControlState::Other);
}
