// Read DSP end to end through the real link in simulation mode, where the simulated car answers.
#include "coding/dsp/DspWindow.h"

#include "support/SimulatedLink.h"
#include "support/WindowBench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace qm;

namespace {
class DspSimulation : public qmtest::WindowBench {
protected:
    ~DspSimulation() override { delete DspWindow::loaded(); }
    qmtest::SimulatedLink link_;
};
}  // namespace

TEST_F(DspSimulation, ReadDspShowsTheSimulatedCarsAmplifierWithTheCarsVin) {
    DspWindow& w = *DspWindow::instance();
    w.Cmd_Read_Click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.value(0).text.toStdString();
    EXPECT_EQ(w.txt_DSPtype->toPlainText(), QStringLiteral("DSP"));
    EXPECT_EQ(w.Txt_VIN->text(), QStringLiteral("JN03850"));
    EXPECT_EQ(w.Cbo_Controller->currentText(), QStringLiteral("On-Board Monitor"));
    EXPECT_TRUE(w.Chk_RearMID->isChecked());
}
