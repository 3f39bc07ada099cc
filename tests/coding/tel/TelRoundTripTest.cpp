// Read then Code with the telephone window against units that hold their values: with no change the unit is
// written exactly what it gave, whatever it holds (empty and zero values, bytes no field shows, every coding
// index of the TCU); a change by the user changes exactly its own bytes; a value no list can show ends the read
// with the fields as they were. A unit on the bus that sends every reply twice is coded the same.
#include "FakeTelUnits.h"
#include "TelWindowFixture.h"

#include "coding/CodingJob.h"
#include "coding/tel/TcuCodec.h"
#include "coding/tel/UlfCodec.h"
#include "frame/core/Language.h"
#include "support/PtyDevice.h"
#include "support/RepeatingDeviceTest.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

using namespace qm;
using qmtest::cannedTelBlockData;
using qmtest::FakeTcu;
using qmtest::FakeUlf;
using qmtest::hexBytes;
using qmtest::PtyBus;
using qmtest::tcuHolding;
using qmtest::tcuWrites;
using qmtest::twenty;
using qmtest::ulfHolding;
using qmtest::ulfWrites;

namespace {

// A CI 5 block whose unit code, profile and volume are 0 and whose VIN is empty: values no field shows as such.
QByteArray zeroBlock() {
    QByteArray block = cannedTelBlockData();
    block[1] = 0;                                   // unit code
    block.replace(10, 4, QByteArray(4, '\0'));      // profile and the three volume values
    block.replace(20, 7, QByteArray(7, '\0'));      // VIN
    return block;
}

class TelRoundTrip : public qmtest::TelWindowTest {
protected:
    TelRoundTrip() {
        link.simulating = false;
        link.answerWithSimulatedReply = false;
    }
    // Reads the unit into a window of unit type `type`; Code is offered afterwards.
    template <class Unit>
    TelWindow& read(Unit& unit, int type) {
        link.answer = [&unit](const BusRequest& r) { return unit.answer(r); };
        dialogs.messages.clear();
        TelWindow& w = window();
        w.setTelType(type);
        w.Cmd_ReadTel_Click();
        EXPECT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages.value(0).text.startsWith(LoadResString(1630).left(10)))
            << dialogs.messages.value(0).text.toStdString();
        EXPECT_TRUE(w.Cmd_CodeTel->isEnabled());
        dialogs.messages.clear();
        link.requests.clear();
        return w;
    }
    // Codes and expects the success box.
    void code(TelWindow& w) {
        w.Cmd_CodeTel_Click();
        ASSERT_EQ(dialogs.messages.size(), 1) << boxTexts().join(u'|').toStdString();
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1636).left(10)))
            << dialogs.messages[0].text.toStdString();
    }

    // One change by the user, and the bytes it changes in a unit that held `before`.
    template <class Unit>
    struct Change {
        const char* what;
        std::function<void(TelWindow&)> change;
        std::function<void(Unit&)> after;
    };
    // For each change: a unit holding `before` read into a window of unit type `type`, the change made and coded;
    // the unit then holds `before` with exactly that change.
    template <class Unit>
    void expectEachChangeWritten(const Unit& before, int type, std::initializer_list<Change<Unit>> changes) {
        for (const Change<Unit>& row : changes) {
            SCOPED_TRACE(row.what);
            Unit unit = before;
            TelWindow& w = read(unit, type);
            row.change(w);
            code(w);
            Unit expected = before;
            row.after(expected);
            EXPECT_TRUE(unit == expected);
            delete TelWindow::loaded();
        }
    }
};

}  // namespace

TEST_F(TelRoundTrip, UlfCodedWithoutAChangeIsWrittenExactlyWhatItGave) {
    struct Row { const char* what; FakeUlf unit; };
    const Row rows[] = {
        {"sample unit", ulfHolding(ulf::nameField(QStringLiteral("BMW 12345")), "12 34 FF FF", "112", "0C 00 07", "08 28 0A")},
        // Once refused whatever the user changed.
        {"no emergency number, every volume 0", ulfHolding(ulf::nameField(QStringLiteral("BMW 1")), "FF FF FF FF", "",
                                                             "0C 01 01", "00 00 00")},
        {"20 characters, eight passkey digits, a longer number, highest volumes",
         ulfHolding("ABCDEFGHIJKLMNOPQRST", "12 34 56 78", "0112", "FF FF FF", "1E 3F 1F")},
        {"blanks and bytes after the name's NUL, passkey not BCD, a number in blanks",
         ulfHolding(QByteArray(" BMW \0\0\0\0\0\0\0\0\0\0\0\0\0XY", 20), "1A 34 FF FF", " 11 ", "00 00 00", "01 01 01")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeUlf unit = row.unit;
        TelWindow& w = read(unit, 1);
        code(w);
        EXPECT_EQ(writes(), ulfWrites(row.unit));
        EXPECT_TRUE(unit == row.unit);
        // A second Code with no change writes the same again.
        dialogs.messages.clear();
        link.requests.clear();
        code(w);
        EXPECT_EQ(writes(), ulfWrites(row.unit));
        delete TelWindow::loaded();
    }
}

TEST_F(TelRoundTrip, UlfChangedByTheUserChangesExactlyThoseBytes) {
    const FakeUlf before = ulfHolding(ulf::nameField(QStringLiteral("BMW 1")), "FF FF FF FF", "", "0C 01 01", "00 00 00");
    expectEachChangeWritten<FakeUlf>(before, 1, {
        {"name typed", [](TelWindow& w) { w.Txt_Name->setText(QStringLiteral("NEW NAME")); },
         [](FakeUlf& u) { u.name = ulf::nameField(QStringLiteral("NEW NAME")); }},
        {"passkey typed", [](TelWindow& w) { w.Txt_Passkey->setText(QStringLiteral("4321")); },
         [](FakeUlf& u) { u.passkey = hexBytes("43 21 FF FF"); }},
        {"number typed where there was none", [](TelWindow& w) { w.Txt_EmergNbr->setText(QStringLiteral("110")); },
         [](FakeUlf& u) { u.emergency = "110"; }},
        {"voice recognition switched off", [](TelWindow& w) { w.Chk_VR->setChecked(false); },
         [](FakeUlf& u) { u.vr = hexBytes("0C 00 01"); }},
        {"only the steps picked", [](TelWindow& w) { w.Cbo_SDVsteps->setCurrentIndex(5); },
         [](FakeUlf& u) { u.sdv = hexBytes("06 00 00"); }},
        {"volume defaults", [](TelWindow& w) { w.Cmd_SDVdefault_Click(); }, [](FakeUlf& u) { u.sdv = hexBytes("06 28 0A"); }},
    });

    // A value the user changed is checked: an emptied number is refused before anything is sent.
    FakeUlf unit = ulfHolding(ulf::nameField(QStringLiteral("BMW 1")), "12 34 FF FF", "112", "0C 00 07", "08 28 0A");
    TelWindow& w = read(unit, 1);
    w.Txt_EmergNbr->clear();
    w.Cmd_CodeTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("\"Emergency number\"")));
    EXPECT_TRUE(link.requests.empty());
}

TEST_F(TelRoundTrip, TcuCodedWithoutAChangeIsWrittenExactlyWhatItGave) {
    QByteArray nulInVin = cannedTelBlockData();
    nulInVin.replace(20, 7, QByteArray("AB\0CDEF", 7));
    struct Row { const char* what; FakeTcu unit; };
    const Row rows[] = {
        {"CI 5 sample unit", tcuHolding(5, cannedTelBlockData(), "TCU-TEST", twenty("112"))},
        // Once refused, or changed by a rule, whatever the user changed.
        {"CI 5, no emergency number, unit code, profile and volume 0, no VIN",
         tcuHolding(5, zeroBlock(), "TCU-TEST", twenty(""))},
        {"CI 5 without a voice-recognition language, name refused", tcuHolding(5, cannedTelBlockData().left(29), std::nullopt,
                                                                                twenty("112"))},
        {"CI 5, a NUL in the VIN, a placeholder name, no emergency reply", tcuHolding(5, nulInVin, "No Name", std::nullopt)},
        {"CI 4: the emergency number is read, not written", tcuHolding(4, zeroBlock(), "T", twenty("112"))},
        {"CI 3: the block without its number", tcuHolding(3, zeroBlock().mid(1), "TCU-TEST", std::nullopt)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeTcu unit = row.unit;
        TelWindow& w = read(unit, 3);
        code(w);
        EXPECT_EQ(writes(), tcuWrites(row.unit));
        EXPECT_TRUE(unit == row.unit);
        EXPECT_FALSE(std::any_of(link.requests.begin(), link.requests.end(),
                                 [](const BusRequest& r) { return r.receiver == 0xD0; }))
            << "the light module is asked only for a VIN or name the user emptied or typed";
        delete TelWindow::loaded();
    }
}

TEST_F(TelRoundTrip, TcuChangedByTheUserChangesExactlyThoseBytes) {
    const FakeTcu before = tcuHolding(5, zeroBlock(), "TCU-TEST", twenty(""));
    expectEachChangeWritten<FakeTcu>(before, 3, {
        {"steps picked", [](TelWindow& w) { w.Cbo_SDVsteps->setCurrentIndex(5); }, [](FakeTcu& u) { u.block[11] = 6; }},
        {"Bluetooth switched off", [](TelWindow& w) { w.Chk_BT->setChecked(false); },
         [](FakeTcu& u) { u.block[2] = char(u.block[2] & 0xFE); }},
        {"track width typed", [](TelWindow& w) { w.Txt_Trackwidth->setText(QStringLiteral("1500")); },
         [](FakeTcu& u) { u.block.replace(3, 2, hexBytes("05 DC")); }},
        {"VIN typed", [](TelWindow& w) { w.Txt_VIN->setText(QStringLiteral("SMP0002")); },
         [](FakeTcu& u) { u.block.replace(20, 7, "SMP0002"); }},
        {"language picked", [](TelWindow& w) { w.Cbo_VRlng->setCurrentIndex(4); }, [](FakeTcu& u) { u.block[29] = 4; }},
        {"number typed where there was none", [](TelWindow& w) { w.Txt_EmergNbr->setText(QStringLiteral("110")); },
         [](FakeTcu& u) { u.emergency = twenty("110"); }},
        {"name typed", [](TelWindow& w) { w.Txt_Name->setText(QStringLiteral("TCU 2")); },
         [](FakeTcu& u) { u.name = "TCU 2"; }},
    });
}

TEST_F(TelRoundTrip, AValueNoListCanShowEndsTheReadWithTheFieldsAsTheyWere) {
    FakeUlf ulf = ulfHolding(ulf::nameField(QStringLiteral("BMW 1")), "12 34 FF FF", "112", "0C 00 07", "08 28 0A");
    TelWindow& w = read(ulf, 1);
    // Another unit: a delay of 32 km/h, past the list.
    ulf.name = ulf::nameField(QStringLiteral("OTHER"));
    ulf.sdv = hexBytes("06 14 20");
    w.Cmd_ReadTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Invalid property value")));
    EXPECT_EQ(w.Txt_Name->text(), QStringLiteral("BMW 1"));
    EXPECT_EQ(w.Cbo_SDVsteps->currentText(), QStringLiteral("8"));
    EXPECT_EQ(w.Cbo_SDVlevels->currentText(), QStringLiteral("40"));
    EXPECT_EQ(w.Cbo_SDVhysterisis->currentText(), QStringLiteral("10"));
    delete TelWindow::loaded();
    dialogs.messages.clear();

    // A TCU whose driven-wheels byte no entry has.
    FakeTcu tcu = tcuHolding(5, cannedTelBlockData(), "TCU-TEST", twenty("112"));
    TelWindow& t = read(tcu, 3);
    tcu.block[9] = 9;
    tcu.block[11] = 12;
    t.Cmd_ReadTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Invalid property value")));
    EXPECT_EQ(t.Cbo_DriveWheels->currentIndex(), 1);
    EXPECT_EQ(t.Cbo_SDVsteps->currentText(), QStringLiteral("6"));
}

namespace {

// The telephone window against a unit on the bus that sends every reply twice.
class TelAnsweringTwice : public qmtest::RepeatingDeviceTest, public ::testing::WithParamInterface<qmtest::Repeat> {
protected:
    ~TelAnsweringTwice() override { delete TelWindow::loaded(); }

    // The bus answers each of `asked` (receiver, data) as `unit` does.
    template <class Unit>
    void answerAs(Unit unit, const std::vector<std::pair<quint8, QByteArray>>& asked) {
        for (const auto& [receiver, data] : asked) {
            BusRequest r;
            r.receiver = receiver;
            r.data = data;
            if (const std::optional<QByteArray> reply = unit.answer(r)) answerTwice(toDevice(receiver, data), *reply, GetParam());
        }
    }
    // Read, then Code with no change; the data of every write sent.
    std::vector<QByteArray> readAndCode(int type) {
        TelWindow& w = *TelWindow::instance();
        w.setTelType(type);
        w.Cmd_ReadTel_Click();
        EXPECT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages.value(0).text.startsWith(LoadResString(1630).left(10)))
            << dialogs.messages.value(0).text.toStdString();
        userPause();
        codeStarts_ = bus().written().size();
        w.Cmd_CodeTel_Click();
        EXPECT_EQ(dialogs.messages.size(), 2);
        EXPECT_TRUE(dialogs.messages.value(1).text.startsWith(LoadResString(1636).left(10)))
            << dialogs.messages.value(1).text.toStdString();
        std::vector<QByteArray> writes;
        for (const QByteArray& data : dataWritten())
            if (data.startsWith('\x09') || data.startsWith('\x1C') || data.startsWith('\x41')) writes.push_back(data);
        return writes;
    }
    // The data of every request Code sent that is not a write.
    std::vector<QByteArray> codesOtherRequests() const {
        std::vector<QByteArray> out;
        for (const QByteArray& data : dataWritten(codeStarts_))
            if (!data.startsWith('\x09') && !data.startsWith('\x1C') && !data.startsWith('\x41')) out.push_back(data);
        return out;
    }

    qsizetype codeStarts_ = 0;
};

// The requests in their order, each sent once: an answer that equals the reply to another request (the ULF gives
// back what a write stored, as its read gives it) is confirmed by sending the same request once more, right after.
std::vector<QByteArray> eachOnce(const std::vector<QByteArray>& sent) {
    std::vector<QByteArray> out;
    int times = 0;
    for (const QByteArray& data : sent) {
        times = !out.empty() && out.back() == data ? times + 1 : 1;
        EXPECT_LE(times, 2) << BytesToHex(data).toStdString();
        if (times == 1) out.push_back(data);
    }
    return out;
}

std::vector<std::pair<quint8, QByteArray>> asked(quint8 receiver, std::initializer_list<const char*> reads,
                                                 const std::vector<QByteArray>& writes) {
    std::vector<std::pair<quint8, QByteArray>> out;
    for (const char* read : reads) out.emplace_back(receiver, hexBytes(read));
    for (const QByteArray& write : writes) out.emplace_back(receiver, write);
    return out;
}

}  // namespace

TEST_P(TelAnsweringTwice, UlfReadThenCodedWithoutAChangeIsWrittenExactlyWhatItGave) {
    const FakeUlf unit =
        ulfHolding(ulf::nameField(QStringLiteral("BMW 12345")), "12 34 FF FF", "112", "0C 00 07", "08 28 0A");
    answerAs(unit, asked(0xC8, {"00", "08 03", "1B 86", "1B 85", "08 01", "08 02"}, ulfWrites(unit)));
    EXPECT_EQ(eachOnce(readAndCode(1)), ulfWrites(unit));
    // The identity, the voice-recognition block as it stands, and each value read back after its write.
    EXPECT_EQ(eachOnce(codesOtherRequests()), (std::vector<QByteArray>{hexBytes("00"), hexBytes("08 01"), hexBytes("08 03"),
                                                            hexBytes("1B 86"), hexBytes("1B 85"), hexBytes("08 01"),
                                                            hexBytes("08 02")}));
    EXPECT_EQ(TelWindow::instance()->Txt_Name->text(), QStringLiteral("BMW 12345"));
}

TEST_P(TelAnsweringTwice, TcuReadThenCodedWithoutAChangeIsWrittenExactlyWhatItGave) {
    const FakeTcu unit = tcuHolding(5, cannedTelBlockData(), "TCU-TEST", twenty("112"));
    std::vector<std::pair<quint8, QByteArray>> requests =
        asked(0xCA, {"00", "08 00", "40 12", "40 13", "40 11", "08 05"}, tcuWrites(unit));
    requests.emplace_back(0xC8, hexBytes("40 23"));
    answerAs(unit, requests);
    EXPECT_EQ(readAndCode(3), tcuWrites(unit));
    // A read-back equal to its write's acknowledgement, from a unit that sends every reply twice, is confirmed.
    EXPECT_EQ(eachOnce(codesOtherRequests()), (std::vector<QByteArray>{hexBytes("00"), hexBytes("08 00"),
                                                                      hexBytes("40 13"), hexBytes("08 00"),
                                                                      hexBytes("08 05")}));
    const TelWindow& w = *TelWindow::instance();
    EXPECT_EQ(w.Txt_Name->text(), QStringLiteral("TCU-TEST"));
    EXPECT_EQ(w.Txt_MAC->text(), QStringLiteral("02-00-00-00-00-01"));
    EXPECT_EQ(w.Txt_Passkey->text(), QStringLiteral("1234"));
}

INSTANTIATE_TEST_SUITE_P(Repeats, TelAnsweringTwice, ::testing::ValuesIn(qmtest::kRepeats),
                         [](const ::testing::TestParamInfo<qmtest::Repeat>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// The telephone window against a ULF on the bus that behaves well: it answers each request once, right after its
// echo, from the bus's thread, and holds what it is written.
class UlfOnTheBus : public qmtest::WindowBench {
protected:
    UlfOnTheBus() { dialogs.questionsAnswerNo = true; }
    ~UlfOnTheBus() override {
        delete TelWindow::loaded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QList<PtyBus::Reply> answerOf(FakeUlf& unit, const QByteArray& frame) {
        BusRequest r;
        r.receiver = quint8(frame[2]);
        r.data = frame.mid(3, frame.size() - 4);
        const std::optional<QByteArray> reply = frame.size() > 3 ? unit.answer(r) : std::nullopt;
        if (!reply) return {};
        return {PtyBus::Reply{.bytes = *reply, .when = PtyBus::ReplyWhen::RightAfterEcho}};
    }
    // The data of every frame the program wrote from the byte `from` of what it wrote on, in order.
    std::vector<QByteArray> dataWritten(qsizetype from) const {
        std::vector<QByteArray> out;
        const QByteArray bytes = link_.bus.written();
        for (qsizetype at = from; at + 1 < bytes.size();) {
            const qsizetype size = quint8(bytes[at + 1]) + 2;
            out.push_back(bytes.mid(at + 3, size - 4));
            at += size;
        }
        return out;
    }

    qmtest::FakeWindowHost host;
    qmtest::PtyLink link_{{.comTimeoutMs = qmtest::PtyLink::kAnsweredWaitMs}};
};

}  // namespace

TEST_F(UlfOnTheBus, ReadThenCodedWithoutAChangeSendsEachWriteAndEachReadBackOnce) {
    // A write's acknowledgement carries what was written, as the read of that value gives it: the same answer to
    // the same question, never one to confirm by asking again.
    const FakeUlf held =
        ulfHolding(ulf::nameField(QStringLiteral("BMW 12345")), "12 34 FF FF", "112", "0C 00 07", "08 28 0A");
    const qmtest::PtyDevice<FakeUlf> unit(link_.bus, held, answerOf);
    TelWindow& w = *TelWindow::instance();
    w.setTelType(1);
    w.Cmd_ReadTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1630).left(10))) << dialogs.messages[0].text.toStdString();

    const qsizetype codeStarts = link_.bus.written().size();
    w.Cmd_CodeTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[1].text.contains(LoadResString(1637).replace(QStringLiteral("%%"), QStringLiteral("ULF"))))
        << dialogs.messages[1].text.toStdString();
    // The identity and the voice-recognition block as it stands, then each write followed by its read-back.
    const std::vector<QByteArray> writes = ulfWrites(held);
    const std::vector<QByteArray> expected{hexBytes("00"),  hexBytes("08 01"), writes[0], hexBytes("08 03"),
                                           writes[1],       hexBytes("1B 86"), writes[2], hexBytes("1B 85"),
                                           writes[3],       hexBytes("08 01"), writes[4], hexBytes("08 02")};
    EXPECT_EQ(dataWritten(codeStarts), expected);
    EXPECT_TRUE(unit.state() == held);
}

namespace {

// How the TCU on the bus copies the MAC address's reply, having skipped the name read once.
struct MacCopy {
    const char* name;
    bool rightAfterTheEcho;  // right after the name read's echo; else 150 ms after the MAC's reply
};

using MacCopyParam = std::tuple<MacCopy, int>;

void PrintTo(const MacCopy& c, std::ostream* os) { *os << c.name; }

// The telephone window against a TCU that skips the name read once, with the MAC's reply copied into its wait.
class TcuSkippingTheName : public qmtest::RepeatingDeviceTest, public ::testing::WithParamInterface<MacCopyParam> {
protected:
    TcuSkippingTheName() : RepeatingDeviceTest(std::get<1>(GetParam())) {}
    ~TcuSkippingTheName() override { delete TelWindow::loaded(); }
};

}  // namespace

TEST_P(TcuSkippingTheName, TheMacsCopyIsNeverTakenForTheNameAndCodeWritesBackWhatTheUnitHeld) {
    const auto& [copy, retries] = GetParam();
    FakeTcu unit = tcuHolding(5, cannedTelBlockData(), "TCU-TEST", twenty("112"));
    const QByteArray macRead = toDevice(0xCA, hexBytes("40 12"));
    const QByteArray nameRead = toDevice(0xCA, hexBytes("40 13"));
    BusRequest askMac;
    askMac.receiver = 0xCA;
    askMac.data = hexBytes("40 12");
    const QByteArray macReply = *unit.answer(askMac);
    if (copy.rightAfterTheEcho) {
        bus().answer(macRead, macReply);
        bus().answer(nameRead, PtyBus::Reply{.bytes = macReply, .when = PtyBus::ReplyWhen::RightAfterEcho, .times = 1});
    } else {
        bus().answer(macRead, PtyBus::Reply{.bytes = macReply, .repeat = PtyBus::RepeatWhen::AfterMs,
                                            .repeatAfterMs = 150});
        bus().answer(nameRead, PtyBus::Reply{.times = 1});  // taken off the line, not answered
    }
    std::vector<std::pair<quint8, QByteArray>> requests =
        asked(0xCA, {"00", "08 00", "40 13", "40 11", "08 05"}, tcuWrites(unit));
    requests.emplace_back(0xC8, hexBytes("40 23"));
    for (const auto& [receiver, data] : requests) {
        BusRequest r;
        r.receiver = receiver;
        r.data = data;
        if (const std::optional<QByteArray> reply = unit.answer(r)) bus().answer(toDevice(receiver, data), *reply);
    }

    TelWindow& w = *TelWindow::instance();
    w.setTelType(3);
    w.Cmd_ReadTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_LE(bus().timesWritten(nameRead), std::max(retries + 1, 2));
    // The MAC's copy in the name read's wait settles nothing: the name is asked again, where no retry is allowed
    // too. Only where the line shows it came before that read's echo (a program slower than the TCU's clock) is
    // there nothing to confirm; then, without retries, nothing answers the name read.
    if (!bus().sentAfterTheEchoOf(nameRead, 0xCA)) {
        ASSERT_FALSE(copy.rightAfterTheEcho) << "a copy on the line's events comes in the name read's wait";
        if (retries == 0) {
            EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(10001))) << dialogs.messages[0].text.toStdString();
            EXPECT_EQ(bus().timesWritten(nameRead), 1);
            EXPECT_EQ(w.Txt_Name->text(), QString());
            EXPECT_EQ(w.Txt_MAC->text(), QString());
            return;
        }
    }
    ASSERT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1630).left(10))) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(w.Txt_Name->text(), QStringLiteral("TCU-TEST"));
    EXPECT_EQ(w.Txt_MAC->text(), QStringLiteral("02-00-00-00-00-01"));
    EXPECT_GE(bus().timesWritten(nameRead), 2);

    userPause();
    const qsizetype codeStarts = bus().written().size();
    w.Cmd_CodeTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    // Never another value written: what the unit held, each once, said to be verified.
    EXPECT_TRUE(dialogs.messages[1].text.startsWith(LoadResString(1636).left(10))) << dialogs.messages[1].text.toStdString();
    std::vector<QByteArray> writes;
    for (const QByteArray& data : dataWritten(codeStarts))
        if (data.startsWith('\x09') || data.startsWith('\x41')) writes.push_back(data);
    EXPECT_EQ(eachOnce(writes), tcuWrites(unit));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TcuSkippingTheName,
    ::testing::Combine(::testing::Values(MacCopy{"MacCopied150msLater", false},
                                         MacCopy{"MacCopiedRightAfterTheNameReadsEcho", true}),
                       ::testing::Values(0, 2)),
    [](const ::testing::TestParamInfo<MacCopyParam>& info) {
        return std::string(std::get<0>(info.param).name) + "_ComRetries" + std::to_string(std::get<1>(info.param));
    });
