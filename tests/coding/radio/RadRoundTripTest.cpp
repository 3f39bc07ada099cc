// The radio coding window against a radio on a serial line (a pseudo-terminal behind the real link): Read, then
// Code, writes back exactly the block read; a change the user makes to one setting changes exactly its bits.
#include "support/PtyWindowTest.h"
#include "support/RepeatingDeviceTest.h"

#include "coding/radio/RadBlock.h"
#include "coding/radio/LedWidget.h"
#include "coding/radio/RadWindow.h"
#include "coding/radio/RadioStatusWindow.h"
#include "frame/core/Language.h"
#include "support/Frames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace qm;
using namespace qmtest;

namespace {

// Part number 6927910; its coding index is the identity's tenth data byte.
QByteArray identityWithCi(quint8 ci) {
    QByteArray identity = hexBytes("68 11 3F A0 86 92 79 10 03 02 32 12 05 04 20 88 30 31 12");
    identity[9] = char(ci);
    return withFreshChecksum(identity);
}
const QByteArray kSerial = hexBytes("68 08 3F A0 58 00 00 00 01 A6");

// A request of the tester to the radio as it goes on the bus.
QByteArray toRadio(const QByteArray& data) { return withLengthAndChecksum(hexBytes("3F 00 68") + data); }

// One row: the radio's coding index and block, what the user changes after Read, and the block Code must write.
struct Row {
    const char* name;
    quint8 ci;
    const char* block;
    std::function<void(RadWindow&)> change;  // none: Code with nothing changed
    const char* written;                     // none: the block as read
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

std::function<void(RadWindow&)> pick(RadField f, int index) {
    return [f, index](RadWindow& w) { w.list(f)->setCurrentIndex(index); };
}
std::function<void(RadWindow&)> toggle(RadField f) {
    return [f](RadWindow& w) { w.check(f)->click(); };
}

// Bytes no list can show (area 5, TP volume 10, GAL 0, REG 0x50), every bit no control names set.
constexpr const char* kUnshownBlock = "FD AA EA F0 DB FF FE FF";

const Row kRows[] = {
    // Read, then Code with nothing changed: the block read goes back.
    {"ci1_every_setting_shown", 1, "03 00 14 04 42 01 01 00", {}, nullptr},
    {"ci2_cd_changer_bit_not_the_windows", 2, "03 00 14 04 42 00 01 7E", {}, nullptr},
    {"ci1_bytes_no_list_can_show", 1, kUnshownBlock, {}, nullptr},
    {"ci2_all_zero", 2, "00 00 00 00 00 00 00 00", {}, nullptr},
    {"ci1_longer_block_last_items", 1, "07 55 19 06 48 00 00 11 22 33", {}, nullptr},
    // One setting changed: its bits change, nothing else.
    {"area_usa", 1, kUnshownBlock, pick(RadField::Area, 1), "F9 AA EA F0 DB FF FE FF"},
    {"tp_volume_minus_9", 1, kUnshownBlock, pick(RadField::TPvol, 0), "FD AA E9 F0 DB FF FE FF"},
    {"gal_6", 1, kUnshownBlock, pick(RadField::GAL, 5), "FD AA EA F6 DB FF FE FF"},
    {"reg_value_02", 1, kUnshownBlock, pick(RadField::REG, 2), "FD AA EA F0 AB FF FE FF"},
    {"pty_europe", 1, kUnshownBlock, pick(RadField::PTY, 0), "FD AA EA F0 D3 FF FE FF"},
    {"rds_on_af_man", 1, kUnshownBlock, pick(RadField::RDS_AF, 1), "FD AA EA F0 D9 FF FE FF"},
    {"key_memory_off", 1, kUnshownBlock, toggle(RadField::KeyMemory), "FD AA EA F0 DB FE FE FF"},
    {"cd_changer_line_on", 1, kUnshownBlock, toggle(RadField::CDC_digitalLine), "FD AA EA F0 DB FF FF FF"},
};

class RadioOnTheBus : public PtyWindowTest {
protected:
    void TearDown() override { delete RadWindow::loaded(); }
    RadWindow& w() { return *RadWindow::instance(); }

    // A radio with coding index `ci` holding `block`. Read and Code's fresh read get `block`; the write is
    // acknowledged only when it carries `written`, which the read-back then gives.
    // Code's block read gets `beforeCodesBlock` first, Read's `beforeReadsBlock`, when given.
    PtyBus& radio(quint8 ci, const QByteArray& block, const QByteArray& written,
                  const QByteArray& beforeCodesBlock = {}, const QByteArray& beforeReadsBlock = {}) {
        PtyBus& bus = freshBus();
        bus.answer(toRadio(hexBytes("00")), identityWithCi(ci));
        bus.answer(toRadio(hexBytes("53")), kSerial);
        const QByteArray blockRead = toRadio(hexBytes("08"));
        bus.answer(blockRead, beforeReadsBlock + replyToTester(0x68, 0xA0, block), 5, 1);
        bus.answer(blockRead, beforeCodesBlock + replyToTester(0x68, 0xA0, block), 5, 1);
        bus.answer(toRadio(QByteArray(1, '\x09') + written), replyToTester(0x68, 0xA0));
        bus.answer(blockRead, replyToTester(0x68, 0xA0, written));
        return bus;
    }
    // `block` and nothing else was written to the radio (a retry on a loaded machine writes it again).
    static void expectOnlyWritten(PtyBus& bus, const QByteArray& block) {
        const QByteArray write = toRadio(QByteArray(1, '\x09') + block);
        const QByteArray sent = bus.written();
        EXPECT_GE(bus.timesWritten(write), 1) << "expected " << BytesToHex(write).toStdString() << " in "
                                              << BytesToHex(sent).toStdString();
        EXPECT_EQ(sent.count(hexBytes("68 09")), bus.timesWritten(write)) << BytesToHex(sent).toStdString();
    }
};

// Each row its own test, so the rows wait for the serial line side by side.
class RadOnTheBus : public RadioOnTheBus, public ::testing::WithParamInterface<Row> {};

}  // namespace

TEST_P(RadOnTheBus, CodeWritesTheBlockReadWithExactlyTheUsersChange) {
    const Row& row = GetParam();
    const QByteArray block = hexBytes(row.block);
    const QByteArray written = row.written ? hexBytes(row.written) : block;
    PtyBus& bus = radio(row.ci, block, written);
    w().Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Coding successfully read")))
        << dialogs.messages[0].text.toStdString();
    ASSERT_TRUE(w().Cmd_Code->isEnabled());
    if (row.change) row.change(w());
    w().Cmd_Code_Click();
    expectOnlyWritten(bus, written);
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].text, LoadResString(60) + QStringLiteral("\r\n\r\n") + LoadResString(64))
        << dialogs.messages[1].text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, RadOnTheBus, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST_F(RadioOnTheBus, CodeTakesOnlyABlockOfTheLengthReadFromTheRadio) {
    // The radio sends a frame of another shape (its identity again) just before Code's block: taken as the block,
    // the identity's bytes were coded into the radio.
    const QByteArray block = hexBytes(kUnshownBlock);
    PtyBus& bus = radio(1, block, block, identityWithCi(1));
    w().Cmd_Read_Click();
    ASSERT_TRUE(w().Cmd_Code->isEnabled());
    w().Cmd_Code_Click();
    expectOnlyWritten(bus, block);
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].text, LoadResString(60) + QStringLiteral("\r\n\r\n") + LoadResString(64));
}

TEST_F(RadioOnTheBus, ReadTakesNoCopyOfTheRadiosOtherRepliesForTheBlock) {
    // Right after the block read's echo the radio sends its identity and serial number again: taken as the block,
    // their bytes were shown and coded.
    const QByteArray block = hexBytes("03 00 14 04 42 01 01 00");
    PtyBus& bus = radio(1, block, block, {}, identityWithCi(1) + kSerial);
    w().Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Coding successfully read")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(w().list(RadField::Area)->currentText(), QStringLiteral("Oceania"));
    EXPECT_TRUE(w().check(RadField::KeyMemory)->isChecked());
    w().Cmd_Code_Click();
    expectOnlyWritten(bus, block);
}

namespace {
// A block of `length` bytes: the settings of "03 00 14 04 42 01 01" as far as it goes, then bytes no setting names.
QByteArray blockOfLength(int length) {
    QByteArray block = hexBytes("03 00 14 04 42 01 01");
    while (block.size() < length) block.append(char(0x10 + block.size()));
    return block.left(length);
}

class RadioBlockLengths : public RadioOnTheBus, public ::testing::WithParamInterface<int> {};
}  // namespace

TEST_P(RadioBlockLengths, ReadShowsABlockOfAnyLengthAndCodeWritesBackFromSevenBytes) {
    const int length = GetParam();
    const QByteArray block = blockOfLength(length);
    EXPECT_TRUE(couldAnswer(radioDevice().reads(1).at(0).request, replyToTester(0x68, 0xA0, block)));
    PtyBus& bus = radio(1, block, block);
    w().Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Coding successfully read")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(w().list(RadField::Area)->currentText(), QStringLiteral("Oceania"));
    EXPECT_EQ(w().list(RadField::GAL)->currentText(), QStringLiteral("4"));
    EXPECT_EQ(w().list(RadField::RDS_AF)->currentText(), QStringLiteral("RDS ON, AF AUTO"));
    EXPECT_EQ(w().check(RadField::KeyMemory)->isEnabled(), length > 5);
    EXPECT_EQ(w().check(RadField::CDC_digitalLine)->isEnabled(), length > 6);
    ASSERT_TRUE(w().Cmd_Code->isEnabled());

    w().Cmd_Code_Click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    if (length < kRadMinWriteLength) {
        EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("Coding for this radio type (CD_43?) is not known"));
        EXPECT_EQ(bus.written().count(hexBytes("68 09")), 0) << BytesToHex(bus.written()).toStdString();
    } else {
        EXPECT_EQ(dialogs.messages[1].text, LoadResString(60) + QStringLiteral("\r\n\r\n") + LoadResString(64))
            << dialogs.messages[1].text.toStdString();
        expectOnlyWritten(bus, block);
    }
}

// The lengths of the radio's other replies among them: the manufacturer data (5), the identity (12 to 14), the
// identity in text (31 and more).
INSTANTIATE_TEST_SUITE_P(Lengths, RadioBlockLengths, ::testing::Values(5, 8, 12, 14, 31),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Bytes"; });

// A radio that does not answer the serial-number request: the status poll shows its status all the same, with no
// serial number, and the status is not taken for the serial number.
TEST_F(RadioOnTheBus, RadioStatusOfARadioWithoutSerialNumber) {
    PtyBus& bus = freshBus();
    bus.answer(toRadio(hexBytes("00")), identityWithCi(1));
    bus.answer(toRadio(hexBytes("0B")), hexBytes("68 0D 3F A0 21 00 56 20 20 20 20 20 31 35 A9"));
    RadioStatusWindow& status = *RadioStatusWindow::instance();
    status.Tmr_Radio_Poll_Timer();
    EXPECT_TRUE(status.radioContact());
    EXPECT_TRUE(status.txt_SN->text().isEmpty()) << status.txt_SN->text().toStdString();
    EXPECT_TRUE(status.shp_LED[0]->isOn());
    EXPECT_EQ(status.lbl_SigMax[2]->text(), QStringLiteral("15/15"));
    EXPECT_EQ(bus.timesWritten(toRadio(hexBytes("0B"))), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    status.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {
// The radio window against a radio that sends every reply twice.
class RadioAnsweringTwice : public RepeatingDeviceTest, public ::testing::WithParamInterface<Repeat> {
protected:
    ~RadioAnsweringTwice() override { delete RadWindow::loaded(); }
};
}  // namespace

TEST_P(RadioAnsweringTwice, ReadThenCodedWithoutAChangeIsWrittenExactlyTheBlockRead) {
    const QByteArray block = hexBytes("03 00 14 04 42 01 01 00");
    answerTwice(toRadio(hexBytes("00")), identityWithCi(1), GetParam());
    answerTwice(toRadio(hexBytes("53")), kSerial, GetParam());
    answerTwice(toRadio(hexBytes("08")), replyToTester(0x68, 0xA0, block), GetParam());
    answerTwice(toRadio(QByteArray(1, '\x09') + block), replyToTester(0x68, 0xA0), GetParam());
    RadWindow& w = *RadWindow::instance();
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Coding successfully read")))
        << dialogs.messages[0].text.toStdString();
    userPause();
    w.Cmd_Code_Click();
    std::vector<QByteArray> writes;
    for (const QByteArray& data : dataWritten())
        if (data.startsWith('\x09')) writes.push_back(data);
    EXPECT_EQ(writes, std::vector<QByteArray>{QByteArray(1, '\x09') + block});
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].text, LoadResString(60) + QStringLiteral("\r\n\r\n") + LoadResString(64));
}

INSTANTIATE_TEST_SUITE_P(Repeats, RadioAnsweringTwice, ::testing::ValuesIn(kRepeats),
                         [](const ::testing::TestParamInfo<Repeat>& info) { return std::string(info.param.name); });
