// Read TCU then Code TCU against a TCU that answers every request from a table, in the ways of a device on a real
// bus: late, past the reply wait, sending every reply again right after the echo of the next request (the MAC
// address's copy stands where the name read waits); slow, with the program's default settings; or, its name equal
// to its passkey, leaving the MAC address's read unanswered once. Each value shows as the TCU holds it and Code
// writes back exactly what the TCU holds, or a box says how the TCU answered; never "No response", and nothing
// else is written.
#include "TelOnTheLine.h"

#include "frame/core/Language.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <vector>

using namespace qm;
using qmtest::Exchange;
using qmtest::hexBytes;

namespace {

class TcuOnTheLine : public qmtest::TelOnTheLine {
protected:
    TcuOnTheLine() : TelOnTheLine(tel::kTcuImei, "TCU") {}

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

    // A TCU of coding index 5 named `name`, its emergency number 112.
    static qmtest::FakeTcu named(const char* name) {
        return qmtest::tcuHolding(5, qmtest::cannedTelBlockData(), name, qmtest::twenty("112"));
    }

    static QStringList values(const TelWindow& w) {
        return {w.Txt_MAC->text(), w.Txt_Name->text(), w.Txt_Passkey->text(), w.Txt_EmergNbr->text(),
                w.Txt_IMEI_ESN->text(), w.Txt_VIN->text()};
    }
    // The values a Read shows of such a TCU.
    static QStringList shownOf(const QString& name) {
        return {"02-00-00-00-00-01", name, "1234", "112", "00-101000-000000-1", "SMP0001"};
    }

    // Read TCU then Code TCU with no change against a TCU answering as `unit`, named `name`.
    void readThenCode(const qmtest::FakeTcu& unit, const QString& name) {
        deviceAnswers(tableOf(unit));
        TelWindow& w = *TelWindow::instance();
        w.setTelType(3);
        const QStringList before = values(w);

        w.Cmd_ReadTel_Click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString read = dialogs.messages[0].text;
        const bool readDone = read.startsWith(qmtest::telReadDone("TCU"));
        EXPECT_TRUE(endsAsTheRowAllows("Read TCU", read, readDone));
        if (!readDone) {
            // Nothing shown, nothing to code.
            EXPECT_EQ(values(w), before);
            EXPECT_FALSE(w.Cmd_CodeTel->isEnabled());
            EXPECT_TRUE(framesNotInTheTable().empty());
            return;
        }
        EXPECT_EQ(values(w), shownOf(name)) << values(w).join(u'|').toStdString();

        userPause();
        w.Cmd_CodeTel_Click();
        ASSERT_EQ(dialogs.messages.size(), 2);
        const QString code = dialogs.messages[1].text;
        EXPECT_TRUE(endsAsTheRowAllows("Code TCU", code, code == qmtest::telCodedAndVerified("TCU")));
        // Every write carried what the TCU holds.
        EXPECT_EQ(framesNotInTheTable(), std::vector<std::string>{}) << "Code said: " << code.toStdString();
    }
};

// A TCU whose Bluetooth name equals its passkey: two questions with the same true answer.
class TcuNamedAsItsPasskey : public TcuOnTheLine {};

// Read TCU and Code TCU in the order a row says.
class TcuJobs : public TcuOnTheLine {};

using qmtest::Ends;
using qmtest::Job;

// Read asks the identity, the block, the MAC address, the name, the passkey, the emergency number and the IMEI at
// the telephone; Code the identity and the block, then writes the name, the block and the emergency number, each
// read back once.
const qmtest::DeviceRow kTcuJobRows[] = {
    {.name = "Answers5ms", .steps = {{Job::Read, Ends::Succeeds, 7}, {Job::Code, Ends::Succeeds, 8}}},
    // The emergency number's write acknowledged too late: the box names the name and block written before it.
    qmtest::writeAcknowledgedTooLateRow("09 05", 7, {"\"Emergency number\"", "\"Name\", Coding block 00"}),
};

}  // namespace

TEST_P(TcuOnTheLine, ReadThenCodeShowAndWriteEachValueAsTheTcuHoldsItOrSayHowItAnswered) {
    readThenCode(named("TCU-TEST"), QStringLiteral("TCU-TEST"));
}

TEST_P(TcuNamedAsItsPasskey, ReadThenCodeShowAndWriteEachValueAsTheTcuHoldsIt) {
    readThenCode(named("1234"), QStringLiteral("1234"));
}

TEST_P(TcuJobs, EachJobEndsAndIsSentAsTheRowSays) {
    deviceAnswers(tableOf(named("TCU-TEST")));
    runSteps();
    // The values as the TCU holds them once a Read has ended, Code offered; nothing shown while none has.
    const TelWindow& w = *TelWindow::instance();
    const QStringList shown = values(w);
    EXPECT_EQ(shown, w.Cmd_CodeTel->isEnabled() ? shownOf(QStringLiteral("TCU-TEST")) : QStringList(6, QString()))
        << shown.join(u'|').toStdString();
}

// With two retries each late reply comes while its request's last attempt waits: the TCU is read and coded.
INSTANTIATE_TEST_SUITE_P(LateRepeating, TcuOnTheLine, ::testing::ValuesIn(qmtest::lateRows(2)), qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(Slow, TcuOnTheLine, ::testing::ValuesIn(qmtest::slowRows()), qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(Rows, TcuJobs, ::testing::ValuesIn(kTcuJobRows), qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(SlowUnit, TcuJobs, ::testing::ValuesIn(qmtest::slowUnitRows({.read = 7, .code = 8})),
                         qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(TalkingUnit, TcuJobs, ::testing::ValuesIn(qmtest::talkingUnitRows({.read = 7, .code = 8})),
                         qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(SkipsOnce, TcuNamedAsItsPasskey,
                         ::testing::ValuesIn(qmtest::skipsOnceRows({{"TheMac", "40 12"}})), qmtest::rowName);
