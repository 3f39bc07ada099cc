// The PDC test and the memory dump end to end through the real link in simulation mode.
#include "DeviceToolsFixture.h"

#include "diagnostics/ClockWindow.h"
#include "diagnostics/EepromToBin.h"
#include "diagnostics/PdcWindow.h"
#include "frame/core/Settings.h"
#include "link/LinkEngine.h"
#include "support/SimulatedLink.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace qm;

namespace {
// Runs the windows against the engine inside link_, so requests, echoes and the frame dispatch
// take their real way instead of being recorded. The destructor body runs before link_ is
// destroyed, so a window still open, or a PDC test still polling, ends while its link is there.
// closeAndDelete skips a window that was not opened.
class DeviceToolsSimulation : public qmtest::DeviceToolsTest {
protected:
    DeviceToolsSimulation() { dialogs.questionsAnswerNo = true; }
    ~DeviceToolsSimulation() override {
        closeAndDelete(PdcWindow::loaded());
        closeAndDelete(EepromToBin::loaded());
        closeAndDelete(ClockWindow::loaded());
    }
    qmtest::SimulatedLink link_;
};
}  // namespace

TEST_F(DeviceToolsSimulation, PdcRunReadsTheCannedIdentityAndRepliesReachTheDisplayThroughTheDispatch) {
    PdcWindow& w = *PdcWindow::instance();
    // The same button starts and stops: this click reads the identity and leaves the test running,
    // the later one ends it.
    w.Cmd_Run_Click();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.value(0).text.toStdString();
    EXPECT_TRUE(w.running());
    EXPECT_FALSE(w.Label2->text().isEmpty());

    // Length 0D counts the 13 bytes after it. The distances do not fill the labels in byte order:
    // 0A (10) lands in label 0, 14 (20) in label 3 and 1E (30) in label 1, while an FF position
    // reads "--".
    link_.engine().dataBufferUpdater(QStringLiteral("60 0D 3F A0 00 0A 14 1E 28 FF FF FF FF 00 DA"));
    link_.engine().Wait(300);
    EXPECT_EQ(w.Lbl_PDC_Dist[0]->text(), QStringLiteral("10cm"));
    EXPECT_EQ(w.Lbl_PDC_Dist[1]->text(), QStringLiteral("30cm"));
    EXPECT_EQ(w.Lbl_PDC_Dist[3]->text(), QStringLiteral("20cm"));
    EXPECT_EQ(w.Lbl_PDC_Dist[4]->text(), QStringLiteral("--"));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Stopped, the dispatch hands nothing over.
    w.Cmd_Run_Click();
    // 0x32 would read 50cm, so a label still at 10cm proves that this frame was not shown.
    link_.engine().dataBufferUpdater(QStringLiteral("60 0D 3F A0 00 32 32 32 32 32 32 32 32 00 F2"));
    link_.engine().Wait(300);
    EXPECT_EQ(w.Lbl_PDC_Dist[0]->text(), QStringLiteral("10cm"));
}

// The canned telephone reply carries 31 data bytes per block, so eight blocks give 8 * 31 = 248.
// For the IKE there is no reply at all and the dump ends at its first block.
TEST_F(DeviceToolsSimulation, OnlyTheTelephoneAnswersADump) {
    QTemporaryDir dir;
    EepromToBin& w = *EepromToBin::instance();
    const struct {
        const char* entry;
        qint64 size;
        const char* status;
    } cases[] = {{"TEL 0xC8", 248,
                  "248  [0x00F8] bytes read and saved to .bin file; short blocks: 31 bytes at offsets 0, 32, 64, 96, "
                  "128, 160, 192, 224"},
                 {"IKE 0x80", 0, "0  [0x0000] bytes read and saved to .bin file; no reply from offset 0"}};
    for (const auto& c : cases) {
        w.Cbo_Device->setCurrentIndex(w.Cbo_Device->findText(QString::fromLatin1(c.entry)));
        const QString path = dir.filePath(QString::fromLatin1(c.entry) + QStringLiteral(".bin"));
        w.Txt_OutputFile->setText(path);
        w.Cmd_Read_Click();
        EXPECT_EQ(QFile(path).size(), c.size) << c.entry;
        EXPECT_TRUE(w.Label4->text().startsWith(QString::fromLatin1(c.status))) << w.Label4->text().toStdString();
    }
}

TEST_F(DeviceToolsSimulation, TheClockFramesComeBackAsEchoesInTheLiveView) {
    QStringList shown;
    // The callback writes to shown, which is declared first and therefore outlives the
    // registration.
    const FrameRegistration live = link_.engine().frameListeners().add(
        FrameSlot::LiveView, {}, [&](const ReceivedFrame& f) { shown.append(BytesToHex(f.ik)); });
    // auto takes a copy, not the reference, so the real clock survives the assignment below and
    // can be put back at the end.
    const auto pcClock = ClockWindow::pcClock();
    ClockWindow::pcClock() = [] { return QDateTime(QDate(2026, 12, 13), QTime(14, 30, 0)); };
    ClockWindow& w = *ClockWindow::instance();
    w.Cmd_SyncPC_Click();  // at second 0: at once
    // Ends the wait after 3000 ms, so a missing echo fails the comparison instead of hanging the
    // test.
    QElapsedTimer waited;
    waited.start();
    while (shown.size() < 2 && waited.elapsed() < 3000) link_.engine().Wait(20);
    // Time first, then date: 0E 1E is 14:30, and 0D 0C 1A is day 13, month 12, year 26. The last
    // byte is the XOR of those before it.
    EXPECT_EQ(shown, (QStringList{"3B 06 80 40 01 0E 1E EC", "3B 07 80 40 02 0D 0C 1A E5"}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    ClockWindow::pcClock() = pcClock;
}
