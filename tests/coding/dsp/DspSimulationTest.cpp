// Read DSP end to end through the real link in simulation mode, where the canned replies answer.
#include "coding/dsp/DspWindow.h"

#include "frame/MainWindowHost.h"
#include "frame/ProgramState.h"
#include "frame/Settings.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"
#include "platform/PortCatalog.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"
#include "support/RecordingShell.h"
#include "support/SettingsSandbox.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

using namespace qm;

TEST(DspSimulation, ReadDspShowsTheCannedAmplifier) {
    const qmtest::ProgramStateGuard state;
    const qmtest::SettingsSandbox settings;
    qmtest::RecordingDialogs dialogs;
    qmtest::RecordingLogSink log;
    qmtest::RecordingShell shell;
    QWidget main;
    app::CurrentLanguage = QStringLiteral("EN");
    setMainWindow(&main);
    setSystemSerialDeviceSource([] { return QStringList{}; });
    app::SimulationMode = true;
    app::BusProtocol = app::ProtocolIK;
    app::SeenDevices.fill(false);
    SaveSetting(QStringLiteral("ComTimeout"), 80);
    {
        LinkEngine link(shell, makeQtSerialPort());
        link.setBusStatus(&shell);
        link.BusIdleTime = 1000;
        link.startBusTimers();
        setWindowRequester(&link);
        DspWindow& w = *DspWindow::instance();
        w.Cmd_Read_Click();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.value(0).text.toStdString();
        EXPECT_EQ(w.txt_DSPtype->toPlainText(), QStringLiteral("DSP"));
        EXPECT_EQ(w.Txt_VIN->text(), QStringLiteral("SM00001"));
        EXPECT_EQ(w.Cbo_Controller->currentText(), QStringLiteral("On-Board Monitor"));
        EXPECT_TRUE(w.Chk_RearMID->isChecked());
        delete DspWindow::loaded();
        setWindowRequester(nullptr);
    }
    setSystemSerialDeviceSource({});
    setMainWindow(nullptr);
}
