// Read TCU then Code TCU against a TCU that answers every request after the reply wait and sends every reply
// again right after the echo of the next request: the MAC address's copy stands where the name read waits. Each
// value shows as the TCU holds it, or the read ends in "No response"; Code writes back exactly what the TCU
// holds, or says it got no response; nothing else is said.
#include "FakeTelUnits.h"

#include "coding/tel/TelWindow.h"
#include "frame/core/Language.h"
#include "frame/widgets/ProgressLogWindow.h"
#include "support/LateRepeatingDevice.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <vector>

using namespace qm;
using qmtest::Exchange;
using qmtest::hexBytes;

namespace {

class TcuLateRepeating : public qmtest::LateRepeatingDeviceTest {
protected:
    ~TcuLateRepeating() override {
        delete TelWindow::loaded();
        delete ProgressLogWindow::loaded();
    }

    // What Read TCU and Code TCU ask, answered as `unit` answers: its reads, the IMEI at the telephone, and the
    // writes of what it holds.
    static std::vector<Exchange> tableOf(qmtest::FakeTcu unit) {
        std::vector<std::pair<quint8, QByteArray>> asked{{0xC8, hexBytes("40 23")}};
        for (const char* read : {"00", "08 00", "40 12", "40 13", "40 11", "08 05"}) asked.emplace_back(0xCA, hexBytes(read));
        for (const QByteArray& write : qmtest::tcuWrites(unit)) asked.emplace_back(0xCA, write);
        const qmtest::FakeTcu held = unit;
        std::vector<Exchange> table;
        for (const auto& [receiver, data] : asked) {
            BusRequest r;
            r.receiver = receiver;
            r.data = data;
            table.push_back({toDevice(receiver, data), *unit.answer(r)});
        }
        EXPECT_TRUE(unit == held);
        return table;
    }

    static QStringList values(const TelWindow& w) {
        return {w.Txt_MAC->text(), w.Txt_Name->text(), w.Txt_Passkey->text(), w.Txt_EmergNbr->text(),
                w.Txt_IMEI_ESN->text(), w.Txt_VIN->text()};
    }
};

}  // namespace

TEST_P(TcuLateRepeating, ReadThenCodeShowsAndWritesEachValueAsTheTcuHoldsItOrSaysNoResponse) {
    deviceAnswers(tableOf(qmtest::tcuHolding(5, qmtest::cannedTelBlockData(), "TCU-TEST", qmtest::twenty("112"))));
    TelWindow& w = *TelWindow::instance();
    w.setTelType(3);
    const QStringList before = values(w);

    w.Cmd_ReadTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString read = dialogs.messages[0].text;
    if (isNoResponse(read)) {
        // Nothing shown, nothing to code.
        EXPECT_EQ(values(w), before);
        EXPECT_FALSE(w.Cmd_CodeTel->isEnabled());
        EXPECT_TRUE(framesNotInTheTable().empty());
        return;
    }
    ASSERT_TRUE(read.startsWith(LoadResString(1630).left(10))) << read.toStdString();
    EXPECT_EQ(values(w), (QStringList{"02-00-00-00-00-01", "TCU-TEST", "1234", "112", "00-101000-000000-1", "SMP0001"}))
        << values(w).join(u'|').toStdString();

    userPause();
    w.Cmd_CodeTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    const QString code = dialogs.messages[1].text;
    EXPECT_TRUE(code.startsWith(LoadResString(1636).left(10)) || isNoResponse(code)) << code.toStdString();
    // Every write carried what the TCU holds.
    EXPECT_EQ(framesNotInTheTable(), std::vector<std::string>{}) << "Code said: " << code.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, TcuLateRepeating, qmtest::lateRows(), qmtest::lateRowName);
