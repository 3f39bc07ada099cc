// Read Nav and Code Nav end to end through the real link in simulation mode, where the canned replies answer.
#include "NavWindowFixture.h"

#include "coding/nav/NavCodingBlock.h"
#include "frame/Language.h"
#include "frame/Settings.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"
#include "platform/PortCatalog.h"
#include "support/RecordingShell.h"

#include <memory>

using namespace qm;

namespace {
class NavSimulation : public qmtest::NavWindowTest {
protected:
    NavSimulation() {
        setSystemSerialDeviceSource([] { return QStringList{}; });
        app::SimulationMode = true;
        app::BusProtocol = app::ProtocolIK;
        app::SeenDevices.fill(false);
        SaveSetting(QStringLiteral("ComTimeout"), 80);  // the silent identity costs its time-outs only
        dialogs.questionsAnswerNo = true;
        link_ = std::make_unique<LinkEngine>(shell_, makeQtSerialPort());
        link_->setBusStatus(&shell_);
        link_->BusIdleTime = 1000;
        link_->startBusTimers();
        setWindowRequester(link_.get());
    }
    ~NavSimulation() override {
        delete NavCodingWindow::loaded();
        setWindowRequester(nullptr);
        link_.reset();
        setSystemSerialDeviceSource({});
    }
    qmtest::RecordingShell shell_;
    std::unique_ptr<LinkEngine> link_;
};
}  // namespace

TEST_F(NavSimulation, ReadNavShowsTheCannedCodingAndCodeNavWritesAndVerifiesTheFiveByteBlock) {
    NavCodingWindow& w = window();
    w.Cmd_ReadNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1447)));
    EXPECT_EQ(w.Cbo_Region->currentIndex(), 0);
    EXPECT_TRUE(w.Chk_ArrivalTime->isChecked());
    EXPECT_EQ(w.Txt_ChassisNbr->text(), QStringLiteral("DN65317"));
    EXPECT_EQ(w.Cbo_Series->currentIndex(), 0);
    EXPECT_EQ(w.Cbo_Model->currentIndex(), 1);
    EXPECT_EQ(w.Cbo_Widescreen->currentIndex(), 1);
    EXPECT_TRUE(w.Txt_ID->text().endsWith(QStringLiteral(",  BMWC01S")));

    // The simulated GT gives no identity: coding index 0, nav type 0, the five-byte block.
    dialogs.messages.clear();
    dialogs.answers.enqueue(ResultOk);
    w.Cmd_CodeNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messages.value(1).text.toStdString();
    EXPECT_EQ(dialogs.messages[1].text, LoadResString(1461));
    EXPECT_EQ(w.Cbo_NavType->currentIndex(), 0);
    const QStringList lines = log.lines;
    EXPECT_TRUE(lines.contains(QStringLiteral("3F 0A 3B 09 00 00 00 FF FF FF 00 F8"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(nav::readBackReply(qmtest::hex("00 FF FF FF 00"))));
    EXPECT_TRUE(lines.contains(QStringLiteral("7F 03 3F A0 E3")));
    EXPECT_FALSE(ProgressBarWindow::isShown());
    EXPECT_TRUE(w.Cmd_CodeNav->isEnabled());
}
