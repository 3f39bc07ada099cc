// The amplifier's settings block on the shared coding map: each list shows the entry whose item value its bits
// hold (none when no entry has it), the rear-MID box its bit; a block too short shows nothing.
#include "coding/MapChecks.h"
#include "coding/dsp/DspDecode.h"
#include "support/ErrorMatchers.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

#include <array>

using namespace qm;
using qmtest::hexBytes;

namespace {

ControlPanel dspPanel() {
    ControlPanel panel{{dsp::kRearMidControl, qmtest::checkControl()}};
    for (int i = 0; i < int(dsp::DspList::Count); ++i) {
        QStringList texts;
        QList<int> data;
        for (const dsp::ListEntry& entry : dsp::entries(dsp::DspList(i))) {
            texts.append(QString::fromLatin1(entry.text));
            data.append(entry.value);
        }
        panel[dsp::controlOf(dsp::DspList(i))] = qmtest::listControl(texts, data);
    }
    return panel;
}

// The settings data after the echoed block number, with data byte `at` (from 1) set to `value`.
QByteArray cannedWith(int at, quint8 value) {
    const QByteArray reply = HexToBytes(dsp::canned::kSettings);
    QByteArray data = reply.mid(5, reply.size() - 6);
    if (at > 0) data[at - 1] = char(value);
    return data;
}

}  // namespace

TEST(DspMap, EachListShowsTheEntryOfItsBitsAndTheBoxItsBit) {
    struct Row {
        const char* what;
        QByteArray data;
        std::array<QString, 5> shown;  // sub, mid band, chassis, controller, rear MID operation
        bool rearMid;
    };
    const Row rows[] = {
        {"canned", cannedWith(0, 0), {"Low", "Standard", "E38", "On-Board Monitor", "E38"}, true},
        {"byte 5 0x29", cannedWith(5, 0x29), {"Low", "Standard", "E39", "High MID", "E38"}, false},
        {"sub 5", cannedWith(2, 5), {"", "Standard", "E38", "On-Board Monitor", "E38"}, true},
        {"mid band 80", cannedWith(3, 80), {"Low", "80", "E38", "On-Board Monitor", "E38"}, true},
        {"rear MID 1", cannedWith(9, 1), {"Low", "Standard", "E38", "On-Board Monitor", "E39, E39/2, E53, L30"}, true},
        {"chassis 0x30, controller 0x0D", cannedWith(5, 0x3F), {"Low", "Standard", "E53, L30", "", "E38"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ControlPanel panel = dspPanel();
        coding::showCodingMap(dsp::dspMap(), 1, {row.data, {}}, panel);
        for (int i = 0; i < int(dsp::DspList::Count); ++i) {
            const ControlValue& v = panel.at(dsp::controlOf(dsp::DspList(i)));
            EXPECT_EQ(v.itemTexts.value(v.comboIndex), row.shown[size_t(i)]) << i;
        }
        EXPECT_EQ(panel.at(dsp::kRearMidControl).check == ControlState::Checked, row.rearMid);
    }
    ControlPanel panel = dspPanel();
    EXPECT_QM_ERROR(coding::showCodingMap(dsp::dspMap(), 1, {hexBytes("11 01 40 3C"), {}}, panel), err::InvalidCall);
}

TEST(DspMap, TheMapStandsForEveryBitItShows) {
    qmtest::expectSoundMap(dsp::dspMap(), 1);
    for (const QByteArray& data : {cannedWith(0, 0), cannedWith(5, 0x29), QByteArray(16, '\xFF')})
        qmtest::expectUnchangedCodeWritesBack(dsp::dspMap(), coding::WriteRule::EveryShownControl, 1, {data, {}},
                                              dspPanel());
}
