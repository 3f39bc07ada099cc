/*
 * Checks the functions that change masked bits in one byte of a coding block and return the result
 * as a new block. The tests share one three-byte block and compare hex text, so a change to a
 * neighbouring byte shows as well. One test gives the value or mode directly, the next derives the
 * mode from the state of a control. The last passes bad offsets and a bad mode and looks at the
 * error raised.
 */
#include "bus/CodingData.h"
#include "frame/core/ByteText.h"

#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

using namespace qm;
using qmtest::raisedBy;

namespace {
const QByteArray kBlock = QByteArray::fromHex("123456");
std::string show(const QByteArray& b) { return BytesToHex(b).toStdString(); }
}  // namespace

// Bits outside the mask stay as they are. For byte 1, 0x34 with mask 0xF0 keeps 0x04, takes 0xA0
// from the value 0xA5 and gives 0xA4. Mode 0 clears the masked bits (0x12 becomes 0x10), mode 1
// sets them (0x12 becomes 0x13).
TEST(CodingData, SetByteAndBits) {
    EXPECT_EQ(show(setByteInCodingData(kBlock, 1, 0xF0, 0xA5)), "12 A4 56");
    EXPECT_EQ(show(setBitInCodingDataNew(kBlock, 0, 0x03, 0)), "10 34 56");
    EXPECT_EQ(show(setBitInCodingDataNew(kBlock, 0, 0x03, 1)), "13 34 56");
    EXPECT_EQ(show(setBitInCodingDataNew(kBlock, 2, 0x80, 1)), "12 34 D6");
    EXPECT_EQ(show(kBlock), "12 34 56");  // the block passed in never changes
}

// A checked box sets the masked bits; an unchecked or grey one clears them, and the invert flag
// swaps the two. A combo box sets them at index 1 and clears them at the other indexes tried, -1
// included. Another kind of control clears them even with invert.
TEST(CodingData, SetBitsAsTheControlShows) {
    struct Case { ControlState control; bool invert; const char* block; };
    const Case cases[] = {
        {ControlState::checkBox(ControlState::Checked), false, "13 34 56"},
        {ControlState::checkBox(ControlState::Checked), true, "10 34 56"},
        {ControlState::checkBox(ControlState::Unchecked), false, "10 34 56"},
        {ControlState::checkBox(ControlState::Unchecked), true, "13 34 56"},
        {ControlState::checkBox(ControlState::Grey), false, "10 34 56"},
        {ControlState::checkBox(ControlState::Grey), true, "13 34 56"},
        {ControlState::comboBox(1), false, "13 34 56"},
        {ControlState::comboBox(1), true, "13 34 56"},  // the invert flag does not apply to a combo box
        {ControlState::comboBox(0), false, "10 34 56"},
        {ControlState::comboBox(2), false, "10 34 56"},
        {ControlState::comboBox(-1), false, "10 34 56"},
        {ControlState::other(), true, "10 34 56"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.control.kind << " value " << c.control.value << " invert "
                                        << c.invert);
        EXPECT_EQ(show(setBitInCodingData(kBlock, 0, 0x03, c.control, c.invert)), c.block);
    }
}

// Offset 3 is the first one past the three-byte block, and in an empty block even offset 0 is out
// of range. Mode 2 has its own error number because the offset is good there and the mode is not.
TEST(CodingData, BadOffsetOrModeRaiseWithTheOperationName) {
    const ControlState checked = ControlState::checkBox(ControlState::Checked);
    struct Case { std::function<void()> call; qint32 number; const char* prefix; };
    const Case cases[] = {
        {[] { setByteInCodingData(kBlock, 3, 0xFF, 0); }, err::InvalidCall, "setByteInCodingData."},
        {[] { setBitInCodingDataNew(kBlock, 3, 0xFF, 0); }, err::InvalidCall, "setBitInCodingDataNew."},
        {[&] { setBitInCodingData(kBlock, 3, 0xFF, checked, false); }, err::InvalidCall, "setBitInCodingData."},
        {[] { setByteInCodingData({}, 0, 0xFF, 0); }, err::InvalidCall, "setByteInCodingData."},
        {[] { setByteInCodingData(kBlock, -1, 0xFF, 0); }, err::InvalidCall, "setByteInCodingData."},
        {[] { setBitInCodingDataNew(kBlock, 0, 0x03, 2); }, err::InvalidPropertyValue, "setBitInCodingDataNew."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        const auto e = raisedBy(c.call);
        // The checks below dereference the error, so a call that raises nothing has to stop the
        // test here.
        ASSERT_TRUE(e);
        EXPECT_EQ(e->number(), c.number);
        EXPECT_TRUE(e->source().startsWith(c.prefix)) << e->source().toStdString();
    }
}
