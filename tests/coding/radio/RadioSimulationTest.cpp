// The radio windows end to end through the real link in simulation mode, where the canned replies answer.
#include "RadioFixture.h"

#include "coding/radio/LedWidget.h"
#include "coding/radio/RadWindow.h"
#include "coding/radio/RadioStatusWindow.h"
#include "frame/core/ClassicTimer.h"
#include "frame/core/Settings.h"
#include "link/FrameListeners.h"
#include "support/SimulatedLink.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>


using namespace qm;
using namespace qmtest;

namespace {
// The windows run here against link_, which answers by itself, so the tests prepare no replies and
// look at what the windows show.
class RadioSimulation : public RadioWindowTest {
protected:
    // The windows are deleted in this body, while link_ still exists. As a member it is destroyed
    // only after the body has ended.
    ~RadioSimulation() override {
        delete RadWindow::loaded();
        delete RadioStatusWindow::loaded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SimulatedLink link_;
};
}  // namespace

TEST_F(RadioSimulation, RadReadCodeReadShowsTheSameRadioAndWhatWasWritten) {
    RadWindow& w = *RadWindow::instance();
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(w.list(RadField::Area)->currentText(), QStringLiteral("Oceania"));
    const QString type = w.txt_RADtype->text();
    // Picks an item that is sure to differ from the one shown. Oceania is at index 3, so this
    // gives 0; the 1 is for a list that already stands at 0. Without a real change the last check
    // would prove nothing.
    const int other = w.list(RadField::Area)->currentIndex() == 0 ? 1 : 0;
    w.list(RadField::Area)->setCurrentIndex(other);
    const QString written = w.list(RadField::Area)->currentText();
    dialogs.messages.clear();
    w.Cmd_Code_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, T(60) + QStringLiteral("\r\n\r\n") + T(64));
    EXPECT_EQ(w.txt_RADtype->text(), type);

    dialogs.messages.clear();
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(w.txt_RADtype->text(), type);
    // The second Read must show the new Area, so the simulated radio has to keep what was written
    // to it and can't go on sending its first block.
    EXPECT_EQ(w.list(RadField::Area)->currentText(), written);
}

TEST_F(RadioSimulation, RadioStatusPollsTheCannedStatus) {
    // Stored before the window is created, because the window takes its interval when it loads.
    SaveSetting(QStringLiteral("RadioPollInterval"), QStringLiteral("60"));
    RadioStatusWindow& w = *RadioStatusWindow::instance();
    w.show();
    // Nothing calls the poll directly here, so it has to come from the window's timer during the
    // waits. The loop ends as soon as the value appears, and after 100 waits of 20 ms, about two
    // seconds, at the latest.
    for (int i = 0; i < 100 && w.lbl_SigMax[0]->text() != QStringLiteral("5/6"); ++i) link_.engine().Wait(20);
    EXPECT_EQ(w.txt_RADtype->text(), QStringLiteral("New Gen Radio")) << "the simulated car's radio";
    EXPECT_EQ(w.lbl_SigMax[0]->text(), QStringLiteral("5/6"));
    EXPECT_TRUE(w.shp_LED[0]->isOn());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(RadioSimulation, WithTheStatusPollingReadAndCodeAreNeverRefused) {
    SaveSetting(QStringLiteral("RadioPollInterval"), QStringLiteral("50"));
    RadioStatusWindow& status = *RadioStatusWindow::instance();
    status.show();
    RadWindow& rad = *RadWindow::instance();
    // Each command is clicked while the poll's request waits for its reply, in the middle of the poll's turn.
    QList<QPushButton*> clicks = {rad.Cmd_Read, rad.Cmd_Code};
    int clickedDuringTurn = 0;
    // The listener looks for a frame from 3F to 68, the receiver being at index 2. Read and Code
    // send such frames too, so it also asks whether a poll's turn is running. The button must be
    // enabled as well: a click on a disabled button does nothing, and Code stays locked until Read
    // has finished.
    const FrameRegistration pollSeen = link_.engine().frameListeners().add(FrameSlot::LiveView, {}, [&](const ReceivedFrame& f) {
        const bool pollRequest = f.isFrame() && f.sender() == 0x3F && quint8(f.ik.at(2)) == 0x68;
        if (!pollRequest || clicks.isEmpty() || !link_.engine().busTurnRunning() || !clicks.first()->isEnabled()) return;
        ++clickedDuringTurn;
        // The button leaves the list before it is clicked, so a frame seen during the click can't
        // click it a second time.
        clicks.takeFirst()->click();
    });
    const auto done = [&] { return clicks.isEmpty() && dialogs.messages.size() == 2; };
    // Up to 400 waits of 20 ms, about eight seconds, for two jobs that must each wait for a poll
    // to end.
    for (int i = 0; i < 400 && !done(); ++i) link_.engine().Wait(20);
    EXPECT_EQ(clickedDuringTurn, 2);
    ASSERT_EQ(dialogs.messages.size(), 2);
    for (const auto& m : dialogs.messages) EXPECT_FALSE(m.text.startsWith(T(10019))) << m.text.toStdString();
    EXPECT_EQ(dialogs.messages[1].text, T(60) + QStringLiteral("\r\n\r\n") + T(64));
    EXPECT_TRUE(status.Tmr_Radio_Poll->enabled()) << "polling goes on";
}
