// The navigation and engine-control readouts end to end through the real link in simulation mode.
#include "ScanWindowFixture.h"

#include "bus/DiagRequests.h"
#include "diagnostics/StatusDecoders.h"
#include "diagnostics/StatusReadout.h"
#include "frame/core/Language.h"
#include "frame/core/Settings.h"
#include "support/RecordingLogSink.h"
#include "support/SimulatedLink.h"

#include <QPlainTextEdit>
#include <QTimer>

using namespace qm;
using namespace qmtest;

namespace {
class StatusSimulation : public ScanWindowBench {
protected:
    StatusSimulation() {
        SaveSetting(QStringLiteral("AppStatusPollingIntervalms"), QStringLiteral("50"));
        dialogs.questionsAnswerNo = true;
    }
    ~StatusSimulation() override { unloadWindows(); }
    // Runs a readout until its text holds `expected`, then closes the window.
    QString readout(quint8 device, const QString& expected) {
        QString seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            ScanWindow* w = ScanWindow::loaded();
            if (!w) return;
            seen = w->Text1->toPlainText();
            if (seen.contains(expected)) w->close();
        });
        poll.start(20);
        QTimer::singleShot(8000, [] {
            if (ScanWindow* w = ScanWindow::loaded()) w->close();  // never hang
        });
        showDeviceIOstatus(link_.engine(), scanReadoutView(), device, QStringLiteral("Status"));
        return seen;
    }
    SimulatedLink link_;
};
}  // namespace

TEST_F(StatusSimulation, TheNavigationReadout) {
    const QString text = readout(0x7F, QStringLiteral("13.473 V"));
    EXPECT_TRUE(text.contains(QStringLiteral(" OK, 2477 mV"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" OK, 4.986 V")));
    EXPECT_TRUE(text.contains(QStringLiteral(" OK, 1.252 V")));
    EXPECT_TRUE(text.contains(QStringLiteral(" OK, 22\u00B0C")));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(StatusSimulation, TheEngineControlReadout) {
    // The engine control answers on the D-Bus; its long replies have no I/K frame.
    app::BusProtocol = app::ProtocolDBus;
    const QString text = readout(0x12, QStringLiteral("RPM"));
    EXPECT_TRUE(text.contains(QStringLiteral("Battery Volts:   14.0 V"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Engine Speed:   1590 RPM")));
    EXPECT_TRUE(text.contains(QStringLiteral("Intake Air Temperature:   20 \u00B0C     68.0 \u00B0F")));
    EXPECT_TRUE(text.contains(QStringLiteral("Coolant Temperature:   88 \u00B0C     190.4 \u00B0F")));
    EXPECT_TRUE(text.contains(QStringLiteral("Oil Temperature:   71 \u00B0C     159.8 \u00B0F")));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(StatusSimulation, TheEngineControlOnTheIkBusIsPlainlySimulatedOnTheDBusOnly) {
    // Its replies have no I/K frame: the readout says so and the log holds no discarded bytes.
    RecordingLogSink sink;
    const QString text = readout(0x12, LoadResString(10031));
    EXPECT_TRUE(text.contains(LoadResString(10031))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("RPM")));
    EXPECT_TRUE(sink.lines.filter(QStringLiteral("Discarded")).isEmpty()) << sink.lines.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(StatusSimulation, TheRadioReadoutShowsTheRadioOfTheCodingWindow) {
    // The simulated car's radio: its identity and serial number as every window reads them.
    const DeviceIdentity identity = getIdentity(link_.engine(), 0x68);
    const QString serial = getRadioSerialNumber(link_.engine());
    ASSERT_FALSE(identity.PartNumber.isEmpty());
    ASSERT_FALSE(serial.isEmpty());
    // The window shows the readout's lines with plain line ends.
    const QString expected = readoutIdentityText(identity, 0x68, serial).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString text = readout(0x68, expected);
    EXPECT_TRUE(text.contains(expected)) << text.toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty());
}
