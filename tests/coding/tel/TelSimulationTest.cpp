// The telephone window end to end through the real link in simulation mode, where the canned replies answer and
// every write is echoed and read back as it was written.
#include "TelWindowFixture.h"

#include "frame/core/Language.h"
#include "frame/core/Settings.h"
#include "link/LinkEngine.h"
#include "link/SimulatedCar.h"
#include "support/SimulatedLink.h"

#include <QRegularExpression>

using namespace qm;

namespace {
using qmtest::hexBytes;

// The frames of the bus log, in order.
QList<QByteArray> loggedFrames(const QStringList& lines) {
    static const QRegularExpression kFrame(QStringLiteral("^[0-9A-F]{2}( [0-9A-F]{2})+$"));
    QList<QByteArray> frames;
    for (const QString& line : lines)
        if (kFrame.match(line).hasMatch()) frames.append(HexToBytes(line));
    return frames;
}
// A frame's data: after its receiver (a request) or its status byte (a reply), without the checksum.
QByteArray requestData(const QByteArray& frame) { return frame.mid(3, frame.size() - 4); }
QByteArray replyData(const QByteArray& frame) { return frame.mid(4, frame.size() - 5); }

// The data of the device's reply to the first request to it that began with `request`.
QByteArray replyTo(const QList<QByteArray>& frames, quint8 device, const QByteArray& request) {
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (quint8(frames[i][0]) != 0x3F || quint8(frames[i][2]) != device || requestData(frames[i]) != request) continue;
        for (qsizetype j = i + 1; j < frames.size(); ++j)
            if (quint8(frames[j][0]) == device) return replyData(frames[j]);
    }
    return {};
}
// What the first request to the device that began with `command` carried after it.
QByteArray written(const QList<QByteArray>& frames, quint8 device, const QByteArray& command) {
    for (const QByteArray& f : frames)
        if (quint8(f[0]) == 0x3F && quint8(f[2]) == device && requestData(f).startsWith(command))
            return requestData(f).mid(command.size());
    return {};
}

class TelSimulation : public qmtest::TelWindowTest {
protected:
    ~TelSimulation() override { delete TelWindow::loaded(); }

    // Code as `w` shows, which says it coded `unit`; then close it and Read the unit of `type` in a new window.
    void codeThenReadInANewWindow(TelWindow& w, int type, const char* unit) {
        dialogs.messages.clear();
        w.Cmd_CodeTel_Click();
        ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1636).replace("%%", unit)));
        delete TelWindow::loaded();

        dialogs.messages.clear();
        TelWindow& again = window();
        again.setTelType(type);
        again.Cmd_ReadTel_Click();
        ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    }
    qmtest::SimulatedLink link_;
};
}  // namespace

TEST_F(TelSimulation, ReadIdReadCodeAndPairTheHandsFreeUnit) {
    TelWindow& w = window();
    w.Cmd_ReadID_Click();
    ASSERT_EQ(w.telType(), 1) << w.Txt_ID->text().toStdString();
    w.Cmd_ReadTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_EQ(w.Txt_Name->text(), QStringLiteral("BMW 03850")) << "the standard name of the car, JN03850";
    ASSERT_TRUE(w.Cmd_CodeTel->isEnabled());

    w.Txt_Name->setText(QStringLiteral("BMW 54321"));
    w.Txt_Passkey->setText(QStringLiteral("4321"));
    dialogs.messages.clear();
    w.Cmd_CodeTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1636).replace("%%", "ULF")));
    const QStringList lines = log.lines;
    EXPECT_TRUE(lines.contains(QStringLiteral("3F 08 C8 1C 86 43 21 FF FF 07"))) << lines.join(u'\n').toStdString();
    // The simulated echo carries exactly the bytes written, its length byte counted from them.
    EXPECT_TRUE(lines.contains(QStringLiteral("C8 08 3F A0 86 43 21 FF FF BB")));
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "3F 18 C8 09 03 42 4D 57 20 35 34 33 32 31 00 00 00 00 00 00 00 00 00 00 00 AC")));

    dialogs.messages.clear();
    w.Cmd_Pairing_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.endsWith(LoadResString(1627).replace("%%", "4321")))
        << "the simulated unit gives the passkey it was coded with";
}

TEST_F(TelSimulation, AReadAfterACodeShowsWhatWasCoded) {
    // Each value of the hands-free unit changed, coded, and read again by a window of its own: the simulated car's
    // unit holds what was written, whichever request reads it.
    struct Shown {
        QString name, passkey, emergency;
        bool vr;
        int steps, speed, delay;  // list positions
    };
    const auto shown = [](TelWindow& w) {
        return Shown{w.Txt_Name->text(), w.Txt_Passkey->text(), w.Txt_EmergNbr->text(), w.Chk_VR->isChecked(),
                     w.Cbo_SDVsteps->currentIndex(), w.Cbo_SDVlevels->currentIndex(),
                     w.Cbo_SDVhysterisis->currentIndex()};
    };
    const auto expectShown = [&](TelWindow& w, const Shown& want) {
        const Shown got = shown(w);
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.passkey, want.passkey);
        EXPECT_EQ(got.emergency, want.emergency);
        EXPECT_EQ(got.vr, want.vr);
        EXPECT_EQ(got.steps, want.steps);
        EXPECT_EQ(got.speed, want.speed);
        EXPECT_EQ(got.delay, want.delay);
    };
    const Shown asNew{QStringLiteral("BMW 03850"), QStringLiteral("1234"), QStringLiteral("112"), false, 7, 39, 9};
    const Shown changed{QStringLiteral("Quillmar 7"), QStringLiteral("0815"), QStringLiteral("11"), true, 4, 19, 2};

    TelWindow& w = window();
    w.setTelType(1);
    w.Cmd_ReadTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    expectShown(w, asNew);
    w.Txt_Name->setText(changed.name);
    w.Txt_Passkey->setText(changed.passkey);
    w.Txt_EmergNbr->setText(changed.emergency);
    w.Chk_VR->setChecked(changed.vr);
    w.Cbo_SDVsteps->setCurrentIndex(changed.steps);
    w.Cbo_SDVlevels->setCurrentIndex(changed.speed);
    w.Cbo_SDVhysterisis->setCurrentIndex(changed.delay);
    ASSERT_NO_FATAL_FAILURE(codeThenReadInANewWindow(w, 1, "ULF"));
    expectShown(window(), changed);
}

TEST_F(TelSimulation, ChooseTheTelematicsUnitReadAndCodeIt) {
    TelWindow& w = window();
    w.setTelType(3);
    w.Cmd_ReadTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1630).replace("%%", "TCU")));
    EXPECT_EQ(w.Txt_IMEI_ESN->text(), QStringLiteral("00-101000-000000-1")) << "the IMEI comes from 0xC8";
    ASSERT_TRUE(w.Cmd_CodeTel->isEnabled());

    dialogs.messages.clear();
    w.Txt_Name->setText(QStringLiteral("TCU 1"));
    w.Cmd_CodeTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1636).replace("%%", "TCU")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("3F 09 CA 41 13 54 43 55 20 31 FD"))) << log.lines.join(u'\n').toStdString();

    // A unit of type 2 gives its ESN from the TCU's own address, so the simulated read ends well.
    dialogs.messages.clear();
    w.setTelType(2);
    w.Cmd_ReadTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_EQ(w.Txt_IMEI_ESN->text(), QStringLiteral("012345678901234"));
    EXPECT_TRUE(w.Cmd_CodeTel->isEnabled());
}

TEST_F(TelSimulation, TheTelematicsUnitIsTheCarsAndAReadAfterACodeShowsWhatWasCoded) {
    // Its values once came from the window's sample unit: the VIN was not the car's, and a Read after a Code
    // showed the sample's values again.
    struct Shown {
        QString vin, name, trackWidth, emergency;
        bool bluetooth;
        int steps;  // list position
    };
    const auto expectShown = [](TelWindow& w, const Shown& want) {
        EXPECT_EQ(w.Txt_VIN->text(), want.vin);
        EXPECT_EQ(w.Txt_Name->text(), want.name);
        EXPECT_EQ(w.Txt_Trackwidth->text(), want.trackWidth);
        EXPECT_EQ(w.Txt_EmergNbr->text(), want.emergency);
        EXPECT_EQ(w.Chk_BT->isChecked(), want.bluetooth);
        EXPECT_EQ(w.Cbo_SDVsteps->currentIndex(), want.steps);
    };
    const Shown asNew{simulatedVin(), QStringLiteral("BM03850"), QStringLiteral("1471"), QStringLiteral("112"), true, 5};
    const Shown changed{QStringLiteral("DN65317"), QStringLiteral("Quillmar TCU"), QStringLiteral("1502"),
                        QStringLiteral("0800112"), false, 11};

    TelWindow& w = window();
    w.setTelType(3);
    w.Cmd_ReadTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    expectShown(w, asNew);
    w.Txt_VIN->setText(changed.vin);
    w.Txt_Name->setText(changed.name);
    w.Txt_Trackwidth->setText(changed.trackWidth);
    w.Txt_EmergNbr->setText(changed.emergency);
    w.Chk_BT->setChecked(changed.bluetooth);
    w.Cbo_SDVsteps->setCurrentIndex(changed.steps);
    ASSERT_NO_FATAL_FAILURE(codeThenReadInANewWindow(w, 3, "TCU"));
    expectShown(window(), changed);
}

TEST_F(TelSimulation, ReadThenCodeWithoutAChangeWritesBackWhatWasRead) {
    // The hands-free unit: each value as its read reply gave it; voice recognition as read just before its write.
    TelWindow& w = window();
    w.setTelType(1);
    w.Cmd_ReadTel_Click();
    const QList<QByteArray> read = loggedFrames(log.lines);
    log.lines.clear();
    w.Cmd_CodeTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messages.value(1).text.toStdString();
    EXPECT_TRUE(dialogs.messages[1].text.startsWith(LoadResString(1636).replace("%%", "ULF")));
    const QList<QByteArray> coded = loggedFrames(log.lines);
    const std::pair<const char*, const char*> values[] = {{"08 03", "09"}, {"1B 86", "1C"}, {"1B 85", "1C"}, {"08 02", "09"}};
    for (const auto& [ask, write] : values) {
        const QByteArray asRead = replyTo(read, 0xC8, hexBytes(ask));
        ASSERT_FALSE(asRead.isEmpty()) << ask;
        EXPECT_EQ(written(coded, 0xC8, hexBytes(write) + asRead.left(1)), asRead.mid(1)) << ask;
    }
    const QByteArray vr = replyTo(coded, 0xC8, hexBytes("08 01"));
    EXPECT_EQ(written(coded, 0xC8, hexBytes("09 01")), vr.mid(1));

    // The telematics unit: the name, the block and the emergency number as read.
    dialogs.messages.clear();
    log.lines.clear();
    w.setTelType(3);
    w.Cmd_ReadTel_Click();
    const QList<QByteArray> tcuRead = loggedFrames(log.lines);
    log.lines.clear();
    w.Cmd_CodeTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messages.value(1).text.toStdString();
    EXPECT_TRUE(dialogs.messages[1].text.startsWith(LoadResString(1636).replace("%%", "TCU")));
    const QList<QByteArray> tcuCoded = loggedFrames(log.lines);
    EXPECT_EQ(written(tcuCoded, 0xCA, hexBytes("41 13")), replyTo(tcuRead, 0xCA, hexBytes("40 13")));
    EXPECT_EQ(written(tcuCoded, 0xCA, hexBytes("09 00")), replyTo(tcuRead, 0xCA, hexBytes("08 00")).mid(1));
    EXPECT_EQ(written(tcuCoded, 0xCA, hexBytes("09 05")), replyTo(tcuRead, 0xCA, hexBytes("08 05")).mid(1));
    EXPECT_FALSE(replyTo(tcuRead, 0xCA, hexBytes("08 05")).isEmpty());
}
