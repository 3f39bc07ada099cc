// Read DSP against an amplifier that answers every request from a table: at once, or slow, with ComRetries 0 and 2.
// The window only reads: each Read ends as a row says, the amplifier getting the requests it counts, and a Read
// that ends shows the amplifier as it holds it; one that does not shows nothing of it.
#include "coding/dsp/DspWindow.h"

#include "frame/core/ByteText.h"
#include "support/LateRepeatingDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include <vector>

using namespace qm;

namespace {

// Read DSP in the order a row says; a Read that ends shows no box.
class DspJobs : public qmtest::DeviceOnTheLineTest {
protected:
    ~DspJobs() override { delete DspWindow::loaded(); }

    // What Read asks of the sample amplifier, the first generation: its identity, the settings and the VIN.
    void amplifierAnswers() {
        deviceAnswers({{toDevice(dev::kDsp, qmtest::hexBytes("00")), HexToBytes(dsp::canned::kIdentity)},
                       {toDevice(dev::kDsp, qmtest::hexBytes("08 53")), HexToBytes(dsp::canned::kSettings)},
                       {toDevice(dev::kDsp, qmtest::hexBytes("08 54")), HexToBytes(dsp::canned::vinBlock())}});
    }

    // What the blocks show: the VIN, each list, the rear-MID box.
    static QStringList decoded(const DspWindow& w) {
        QStringList out{w.Txt_VIN->text()};
        for (int i = 0; i < int(dsp::DspList::Count); ++i) out.append(w.list(dsp::DspList(i))->currentText());
        out.append(w.Chk_RearMID->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
        return out;
    }
    static QStringList sampleDecoded() {
        return {"SM00001", "Low", "Standard", "E38", "On-Board Monitor", "E38", "on"};
    }

    JobEnd run(qmtest::Job job) override {
        EXPECT_EQ(job, qmtest::Job::Read) << "the window only reads";
        DspWindow& w = *DspWindow::instance();
        const qsizetype before = dialogs.messages.size();
        w.Cmd_Read_Click();
        readDone_ = dialogs.messages.size() == before;
        if (readDone_) {
            EXPECT_EQ(w.txt_DSPtype->toPlainText(), QStringLiteral("DSP"));
            EXPECT_EQ(decoded(w), sampleDecoded()) << decoded(w).join(u'|').toStdString();
            return {QString(), true};
        }
        return {dialogs.messages.last().text, false, false, lastBoxTitledWith(before, *w.Cmd_Read)};
    }

    bool readDone_ = false;  // the last Read ended without a box
};

using qmtest::Ends;
using qmtest::Job;

// Each Read asks the identity and blocks 0x53 and 0x54.
const qmtest::DeviceRow kDspJobRows[] = {
    {.name = "Answers5ms", .steps = {{Job::Read, Ends::Succeeds, 3}, {Job::Read, Ends::Succeeds, 3}}},
};

}  // namespace

TEST_P(DspJobs, EachJobEndsAndIsSentAsTheRowSays) {
    amplifierAnswers();
    runSteps();
    // A Read that did not end leaves nothing of the blocks shown.
    if (!readDone_) {
        const QStringList nothing{"", "", "", "", "", "", "off"};
        EXPECT_EQ(decoded(*DspWindow::instance()), nothing)
            << decoded(*DspWindow::instance()).join(u'|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DspJobs, ::testing::ValuesIn(kDspJobRows), qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(SlowUnit, DspJobs, ::testing::ValuesIn(qmtest::slowUnitRows({.read = 3})), qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(TalkingUnit, DspJobs, ::testing::ValuesIn(qmtest::talkingUnitRows({.read = 3})),
                         qmtest::rowName);
