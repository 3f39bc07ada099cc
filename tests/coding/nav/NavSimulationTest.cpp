// Read Nav and Code Nav end to end through the real link in simulation mode, where the canned replies answer.
#include "NavWindowFixture.h"

#include "coding/nav/NavCodingBlock.h"
#include "frame/core/Language.h"
#include "frame/core/Settings.h"
#include "link/LinkState.h"
#include "support/FakeWindowHost.h"
#include "support/SimulatedLink.h"

#include <QElapsedTimer>
#include <QRegularExpression>

using namespace qm;

namespace {
class NavSimulation : public qmtest::NavWindowTest {
protected:
    NavSimulation() { dialogs.questionsAnswerNo = true; }
    ~NavSimulation() override { delete NavCodingWindow::loaded(); }
    qmtest::SimulatedLink link_;  // the silent identity costs its short time-outs only
};
}  // namespace

TEST_F(NavSimulation, ReadCodeReadMeetsTheSameGtWithItsVin) {
    NavCodingWindow& w = window();
    w.Cmd_ReadNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1447)));
    EXPECT_EQ(w.Cbo_Region->currentIndex(), 0);
    EXPECT_TRUE(w.Chk_ArrivalTime->isChecked());
    EXPECT_EQ(w.Txt_ChassisNbr->text(), QStringLiteral("JN03850")) << "the simulated car's VIN";
    EXPECT_TRUE(w.Txt_ID->text().endsWith(QStringLiteral(",  BMWC01S")));
    const int navType = w.Cbo_NavType->currentIndex();
    const QString identity = w.Txt_ID->text();

    // The simulated GT answers Code with the identity Read found: the same nav type throughout, and the window
    // keeps its fields as they were written.
    const nav::NavCodingFields shown = w.codingFields();
    const bool vinEditable = w.Txt_ChassisNbr->isEnabled();
    dialogs.messages.clear();
    dialogs.answers.enqueue(ResultOk);
    w.Cmd_CodeNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messages.value(1).text.toStdString();
    EXPECT_EQ(dialogs.messages[1].text, LoadResString(1461));
    EXPECT_EQ(w.Cbo_NavType->currentIndex(), navType);
    EXPECT_EQ(w.codingFields(), shown);
    EXPECT_EQ(w.Txt_ChassisNbr->isEnabled(), vinEditable);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("7F 03 3F A0 E3")));
    EXPECT_FALSE(ProgressBarWindow::isShown());
    EXPECT_TRUE(w.Cmd_CodeNav->isEnabled());

    dialogs.messages.clear();
    w.Cmd_ReadNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_EQ(w.Txt_ID->text(), identity);
    EXPECT_EQ(w.Cbo_NavType->currentIndex(), navType);
    EXPECT_EQ(w.Txt_ChassisNbr->text(), QStringLiteral("JN03850"));
}

TEST_F(NavSimulation, ReadShowsWhatCodeWroteAfterTheUserChangedOneControl) {
    // The simulated GT's blank SMS number and hotline answer with identical frames: canned replies, none held
    // back as a repeat.
    app::VerboseDebugMode = true;
    NavCodingWindow& w = window();
    w.Cmd_ReadNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1447))) << dialogs.messages[0].text.toStdString();
    ASSERT_TRUE(w.Chk_ArrivalTime->isChecked());
    ASSERT_TRUE(w.Chk_ArrivalTime->isEnabled());

    w.Chk_ArrivalTime->setChecked(false);
    dialogs.messages.clear();
    dialogs.answers.enqueue(ResultOk);
    w.Cmd_CodeNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messages.last().text.toStdString();
    EXPECT_EQ(dialogs.messages[1].text, LoadResString(1461));

    // Another Read sees the GT as coded, not the window's fields: they are set back first.
    w.Chk_ArrivalTime->setChecked(true);
    dialogs.messages.clear();
    w.Cmd_ReadNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1447))) << dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(w.Chk_ArrivalTime->isChecked());
    ASSERT_FALSE(log.lines.filter(QStringLiteral("Wanted msg found")).isEmpty()) << "the reply waits are traced";
    EXPECT_TRUE(log.lines.filter(QStringLiteral("Equal to an earlier reply")).isEmpty())
        << log.lines.filter(QStringLiteral("Equal to an earlier reply")).join(u'|').toStdString();
}

TEST_F(NavSimulation, LanguageOutputModeAndDefaultCodingEndInTheirInformationBoxes) {
    NavCodingWindow& w = window();
    w.Cmd_ReadLang_Click();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.Cbo_Gndr[i]->currentIndex(), 0) << i;
    EXPECT_EQ(w.Cbo_Lang[0]->currentIndex(), 4);
    EXPECT_EQ(w.Cbo_Lang[1]->currentIndex(), 1);
    EXPECT_EQ(w.Cbo_Lang[2]->currentIndex(), -1) << "the device's language 0: no entry names it";
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1506)));

    // Each command: its warning, then its information box, because every read-back matched.
    w.Cbo_Gndr[0]->setCurrentIndex(1);
    w.Opt_Output[0]->setChecked(true);
    const struct {
        void (NavCodingWindow::*command)();
        int successText;
    } commands[] = {{&NavCodingWindow::Cmd_CodeLang_Click, 1512},
                    {&NavCodingWindow::Cmd_CodeOutputMode_Click, 1526},
                    {&NavCodingWindow::Cmd_Reset_Click, 1526}};
    for (const auto& c : commands) {
        dialogs.messages.clear();
        dialogs.answers.enqueue(ResultOk);
        (w.*c.command)();
        ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messages.last().text.toStdString();
        EXPECT_TRUE(dialogs.messages[1].text.startsWith(LoadResString(c.successText)))
            << dialogs.messages[1].text.toStdString();
    }
    EXPECT_TRUE(log.lines.contains(QStringLiteral("3F 09 3B 07 01 FF 84 01 00 00 71")))
        << "languages 4/1 (the voice changed), 1/0, and slot 3 written back as read";
    EXPECT_TRUE(log.lines.contains(QStringLiteral("3F 0D 3B 10 00 42 4D 57 4D 30 31 53 00 00 5E")));
    EXPECT_EQ(GetSetting(QStringLiteral("ComTimeout"), {}), QStringLiteral("80"));
}

TEST_F(NavSimulation, SystemParametersVinAndTheAnswerWait) {
    qmtest::FakeWindowHost host;
    NavCodingWindow& w = window();
    dialogs.answers.enqueue(ResultYes);
    w.Cmd_ReadSysParam_Click();
    ASSERT_EQ(host.shown.size(), 1);
    EXPECT_EQ(host.shown[0].text, QStringLiteral("Distance per pulse [1E-6 m] = ").repeated(15));
    const QStringList asked = log.lines.filter(QRegularExpression(QStringLiteral("^3F 04 7F 40 ")));
    EXPECT_TRUE(asked.contains(QStringLiteral("3F 04 7F 40 0F 0B")));
    EXPECT_TRUE(asked.filter(QStringLiteral("3F 04 7F 40 10")).isEmpty());

    w.Txt_ChassisNbr->clear();
    w.Cmd_QueryVIN_Click();
    EXPECT_EQ(w.Txt_ChassisNbr->text(), QStringLiteral("JN03850"));

    // An empty command text is the awaited one: the answer goes out at once.
    const QByteArray answer = qmtest::hexBytes("3F 03 7F 01 41");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(w.AnswerCommand(QString(), answer, 2), 0);
    EXPECT_LT(clock.elapsed(), 1000);
    for (int turn = 0; turn < 30 && !log.lines.contains(QStringLiteral("3F 03 7F 01 41")); ++turn) link_.engine().Wait(50);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("3F 03 7F 01 41")));

    // Any other text is never matched: after one to two seconds, 1 and nothing sent.
    log.lines.clear();
    clock.restart();
    EXPECT_EQ(w.AnswerCommand(QStringLiteral("GO"), answer, 2), 1);
    EXPECT_GE(clock.elapsed(), 1000);  // the second it started in and one more have passed
    EXPECT_LT(clock.elapsed(), 2900) << "never a third second";
    link_.engine().Wait(100);
    EXPECT_FALSE(log.lines.contains(QStringLiteral("3F 03 7F 01 41")));
}
