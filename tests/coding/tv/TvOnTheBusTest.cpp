// The TV module coding window against a module on a serial line (a pseudo-terminal behind the real link): Read
// and Code take only a reply of the read's shape, and Code writes back the bytes read.
#include "support/PtyWindowTest.h"

#include "coding/tv/TvCoding.h"
#include "coding/tv/TvWindow.h"
#include "frame/core/Language.h"
#include "frame/core/MessageBoxes.h"
#include "support/Frames.h"

#include <QCheckBox>

using namespace qm;
using namespace qmtest;

namespace {

class TvOnTheBus : public PtyWindowTest {
protected:
    void TearDown() override { delete TvWindow::loaded(); }
    TvWindow& w() { return *TvWindow::instance(); }
};

QByteArray toModule(const QByteArray& data) { return withLengthAndChecksum(hexBytes("3F 00 ED") + data); }

}  // namespace

TEST_F(TvOnTheBus, AFrameOfAnotherShapeIsNeverTakenForTheCodingBytes) {
    // Before each answer to a read the module sends one byte too many; taken as the reply, it was refused as a
    // reply without two coding bytes, or with a stray byte in place of the second.
    const QByteArray held = hexBytes("5E A8");
    const QByteArray tooLong = replyToTester(0xED, 0xA0, hexBytes("00 00 00"));
    PtyBus& bus = freshBus();
    bus.answer(toModule(hexBytes("00")), hexBytes("ED 0F 3F A0 86 92 32 68 06 02 02 13 47 02 09 16 7C"));
    bus.answer(toModule(tvReadCommand()), tooLong + replyToTester(0xED, 0xA0, held), 5, 2);
    bus.answer(toModule(tvWriteCommand() + held), replyToTester(0xED, 0xA0, held));
    bus.answer(toModule(tvReadCommand()), replyToTester(0xED, 0xA0, held));

    w().Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_EQ(dialogs.messages[0].text, LoadResString(1561) + QStringLiteral("\r\n\r\n") + LoadResString(1562));
    EXPECT_TRUE(w().Chk_EnableTeletextWhenMoving->isChecked());
    EXPECT_TRUE(w().Chk_CountryVersionUSA->isChecked());
    dialogs.answers.enqueue(ResultYes);  // teletext while driving: the warning
    w().Cmd_Code_Click();
    // The bytes read and nothing else; once more at most, as the module's acknowledgement equals its read's reply
    // and may be confirmed by asking again.
    const QByteArray sent = bus.written();
    const int writes = bus.timesWritten(toModule(tvWriteCommand() + held));
    EXPECT_GE(writes, 1) << BytesToHex(sent).toStdString();
    EXPECT_LE(writes, 2) << BytesToHex(sent).toStdString();
    EXPECT_EQ(sent.count(hexBytes("ED") + tvWriteCommand().left(1)), writes) << BytesToHex(sent).toStdString();
    ASSERT_EQ(dialogs.messages.size(), 3);
    EXPECT_EQ(dialogs.messages[2].text, LoadResString(1570) + QStringLiteral("\r\n\r\n") + LoadResString(1571));
}

TEST_F(TvOnTheBus, AModuleWithoutIdentityIsReadAllTheSame) {
    // The identity goes unanswered; the read that follows is answered at once and must not be taken for it.
    const QByteArray held = hexBytes("5E A8");
    PtyBus& bus = freshBus();
    bus.answer(toModule(tvReadCommand()), replyToTester(0xED, 0xA0, held));

    w().Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, LoadResString(1561) + QStringLiteral("\r\n\r\n") + LoadResString(1562));
    EXPECT_TRUE(w().Chk_EnableTeletextWhenMoving->isChecked());
    EXPECT_TRUE(w().Chk_CountryVersionUSA->isChecked());
    EXPECT_EQ(bus.timesWritten(toModule(tvReadCommand())), 1);
}
