// The telephone window end to end through the real link in simulation mode, where the canned replies answer and
// every write is echoed and read back as it was written.
#include "TelWindowFixture.h"

#include "frame/Language.h"
#include "frame/Settings.h"
#include "link/LinkEngine.h"
#include "support/SimulatedEngine.h"

using namespace qm;

namespace {
class TelSimulation : public qmtest::TelWindowTest {
protected:
    TelSimulation() {
        SaveSetting(QStringLiteral("ComTimeout"), 80);
        link_.start();
    }
    ~TelSimulation() override { delete TelWindow::loaded(); }
    qmtest::SimulatedEngine link_;
};
}  // namespace

TEST_F(TelSimulation, ReadIdReadCodeAndPairTheHandsFreeUnit) {
    TelWindow& w = window();
    w.Cmd_ReadID_Click();
    ASSERT_EQ(w.telType(), 1) << w.Txt_ID->text().toStdString();
    w.Cmd_ReadTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_EQ(w.Txt_Name->text(), QStringLiteral("BMW 12345"));
    ASSERT_TRUE(w.Cmd_CodeTel->isEnabled());

    w.Txt_Name->setText(QStringLiteral("BMW 54321"));
    w.Txt_Passkey->setText(QStringLiteral("4321"));
    dialogs.messages.clear();
    w.Cmd_CodeTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1636).replace("%%", "ULF")));
    const QStringList lines = log.lines;
    EXPECT_TRUE(lines.contains(QStringLiteral("3F 08 C8 1C 86 43 21 FF FF 07"))) << lines.join(u'\n').toStdString();
    // The simulated echo carries exactly the bytes written, its length byte counted from them.
    EXPECT_TRUE(lines.contains(QStringLiteral("C8 08 3F A0 86 43 21 FF FF BB")));
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "3F 18 C8 09 03 42 4D 57 20 35 34 33 32 31 00 00 00 00 00 00 00 00 00 00 00 AC")));

    dialogs.messages.clear();
    w.Cmd_Pairing_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.endsWith(LoadResString(1627).replace("%%", "1234")))
        << "the simulated unit gives its canned passkey";
}

TEST_F(TelSimulation, ChooseTheTelematicsUnitReadAndCodeIt) {
    TelWindow& w = window();
    w.setTelType(3);
    w.Cmd_ReadTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1630).replace("%%", "TCU")));
    EXPECT_EQ(w.Txt_IMEI_ESN->text(), QStringLiteral("00-101000-000000-1")) << "the IMEI comes from 0xC8";
    ASSERT_TRUE(w.Cmd_CodeTel->isEnabled());

    dialogs.messages.clear();
    w.Txt_Name->setText(QStringLiteral("TCU 1"));
    w.Cmd_CodeTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1636).replace("%%", "TCU")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("3F 09 CA 41 13 54 43 55 20 31 FD"))) << log.lines.join(u'\n').toStdString();

    // A unit of type 2 gives its ESN from the TCU's own address, so the simulated read ends well.
    dialogs.messages.clear();
    w.setTelType(2);
    w.Cmd_ReadTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_EQ(w.Txt_IMEI_ESN->text(), QStringLiteral("012345678901234"));
    EXPECT_TRUE(w.Cmd_CodeTel->isEnabled());
}
