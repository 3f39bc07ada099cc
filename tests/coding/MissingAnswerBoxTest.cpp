// A coding window's request that the device answered only after its wait, later than the program waits, or more
// than once, ends the job in the box that says so (and, nothing being written yet, that nothing was), titled with
// the job's step, in the windows whose other boxes carry the program's title too; a device that sent nothing keeps
// the plain box there. Read TV and Read ID end there as well, leaving the window as it was.
#include "bus/Reply.h"
#include "coding/dsp/DspWindow.h"
#include "coding/lcm/LcmWindow.h"
#include "coding/tel/TelWindow.h"
#include "coding/tv/TvWindow.h"
#include "frame/core/Language.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/widgets/ProgressLogWindow.h"
#include "support/FakeWindowHost.h"
#include "support/Frames.h"
#include "support/WindowBench.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

using namespace qm;

namespace {

// Why the link says the last request went unanswered.
NoAnswer g_lastWhy;

struct BoxRow {
    const char* job;
    std::function<void()> prepare;  // what comes before the job, answered as a device does
    std::function<void()> run;
    NoAnswer::Why why;
    const char* title;
    int textId;
};

class MissingAnswerBox : public qmtest::WindowBench {
protected:
    MissingAnswerBox() {
        dialogs.questionsAnswerNo = true;
        setNoAnswerQuery([] { return g_lastWhy; });
    }
    ~MissingAnswerBox() override {
        setNoAnswerQuery(nullptr);
        unloadAll();
    }
    static void unloadAll() {
        delete LcmWindow::loaded();
        delete DspWindow::loaded();
        delete TvWindow::loaded();
        delete TelWindow::loaded();
        delete ProgressBarWindow::loaded();
        delete ProgressLogWindow::loaded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The device answers every request with its canned reply, but the identity's only where `identity` is set.
    void deviceAnswers(bool identity) {
        link.answer = [identity](const BusRequest& r) -> std::optional<QByteArray> {
            if (!identity && r.data == qmtest::hexBytes("00")) return QByteArray();
            return std::nullopt;
        };
    }

    qmtest::FakeWindowHost host;
};

}  // namespace

TEST_F(MissingAnswerBox, SaysHowTheDeviceAnsweredTitledWithTheStepAndChangesNothing) {
    const auto lcm = [] { return LcmWindow::instance(); };
    const auto dsp = [] { return DspWindow::instance(); };
    const auto tv = [] { return TvWindow::instance(); };
    const auto tel = [] { return TelWindow::instance(); };
    using enum NoAnswer::Why;
    const BoxRow rows[] = {
        {"LCM Read", {}, [=] { lcm()->Cmd_Read_Click(); }, Late, "Read - Error", 10033},
        {"LCM Read", {}, [=] { lcm()->Cmd_Read_Click(); }, Unclear, "Read - Error", 10032},
        {"LCM Read", {}, [=] { lcm()->Cmd_Read_Click(); }, Silent, "Read - Error", 10001},
        {"LCM Read", {}, [=] { lcm()->Cmd_Read_Click(); }, TooLate, "Read - Error", 10034},
        {"LCM Code", [=] { lcm()->Cmd_Read_Click(); }, [=] { lcm()->Cmd_Code_Click(); }, Late, "Code - Error", 10033},
        {"LCM Code", [=] { lcm()->Cmd_Read_Click(); }, [=] { lcm()->Cmd_Code_Click(); }, Silent, "Code - Error", 10001},
        {"LCM Code", [=] { lcm()->Cmd_Read_Click(); }, [=] { lcm()->Cmd_Code_Click(); }, TooLate, "Code - Error",
         10034},
        {"DSP Read", {}, [=] { dsp()->Cmd_Read_Click(); }, Late, "Read DSP - Error", 10033},
        {"DSP Read", {}, [=] { dsp()->Cmd_Read_Click(); }, Silent, "Read DSP - Error", 10001},
        {"TV Read", {}, [=] { tv()->Cmd_Read_Click(); }, Late, "Read TV - Error", 10033},
        {"TV Read", {}, [=] { tv()->Cmd_Read_Click(); }, Unclear, "Read TV - Error", 10032},
        {"ULF Read ID", {}, [=] { tel()->Cmd_ReadID_Click(); }, Late, "Read ID - Error", 10033},
    };
    for (const BoxRow& row : rows) {
        SCOPED_TRACE(std::string(row.job) + ", " + row.title);
        g_lastWhy = {.why = row.why, .replyWaitMs = 300, .longestWaitMs = 2500};
        if (row.prepare) {
            deviceAnswers(true);
            row.prepare();
        }
        const QString shownId = tel()->Txt_ID->text() + tv()->Txt_ID->text();
        const int telType = tel()->telType();
        deviceAnswers(false);
        dialogs.messages.clear();
        link.requests.clear();
        row.run();

        ASSERT_FALSE(dialogs.messages.isEmpty());
        const auto& box = dialogs.messages.last();
        EXPECT_EQ(box.title, QString::fromLatin1(row.title));
        EXPECT_TRUE(box.text.startsWith(LoadResString(row.textId, 1).section(QStringLiteral("%%"), 0, 0)))
            << box.text.toStdString();
        // Stopped before anything was written, a device later than the program waits is told so.
        EXPECT_EQ(box.text.contains(LoadResString(10034, 3)), row.why == TooLate) << box.text.toStdString();
        // Nothing asked after the identity, nothing taken from it.
        EXPECT_EQ(link.requests.size(), 1u);
        EXPECT_EQ(tel()->Txt_ID->text() + tv()->Txt_ID->text(), shownId);
        EXPECT_EQ(tel()->telType(), telType);
        unloadAll();
    }
}
