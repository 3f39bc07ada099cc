// The telematics unit's read and coding runs in the telephone window against scripted units of coding index 3,
// 4 and 5.
#include "TelWindowFixture.h"
#include "frame/core/ByteText.h"

#include "bus/Frame.h"
#include "coding/CodingJob.h"
#include "coding/tel/TcuCodec.h"
#include "frame/core/Language.h"
#include "support/Frames.h"

#include <functional>
#include <optional>

using namespace qm;
using qmtest::hexBytes;

namespace {

using qm::kCrLf;
QString text(int id) { return LoadResString(id); }

// A TCU identity of part number 9129850 (type 3) with the given coding index.
QByteArray identityWithCi(quint8 ci) {
    // Bytes 4 to 7, 89 12 98 50, carry the part number: the low digit of 89, then 12 98 50, give
    // 9129850. The length byte 0F counts what follows it, 15 of the 17 bytes. The coding index
    // goes into byte 9 before the checksum is worked out, since the closing 00 only holds the
    // checksum's place.
    QByteArray frame = hexBytes("CA 0F 3F A0 89 12 98 50 50 05 21 12 18 06 23 34 00");
    frame[9] = char(ci);
    frame[frame.size() - 1] = char(calcXorChecksum(frame.left(frame.size() - 1)));
    return frame;
}
// A reply from the TCU (CA) with a chosen status in byte 3 over `data`. These tests use A0 for an
// answer with data, A1 for busy and A2 for a refusal. The checksum covers the status, so it is
// worked out again after byte 3 is set.
QByteArray replyWith(quint8 status, const QByteArray& data) {
    QByteArray frame = HexToBytes(builtReadBackReply(0xCA, 0x3F, data));
    frame[3] = char(status);
    frame[frame.size() - 1] = char(calcXorChecksum(frame.left(frame.size() - 1)));
    return frame;
}
QByteArray cannedBlockData() {
    const QByteArray canned = HexToBytes(tcu::canned::block());
    // Four bytes lead the data (address, length, 3F, status) and one checksum ends it, hence size
    // - 5. The 00 stays at index 0, so an index here is one more than the place among the 29 block
    // bytes.
    return canned.mid(4, canned.size() - 5);  // 00 and the 29 block bytes
}

class TcuRuns : public qmtest::TelWindowTest {
protected:
    // A TCU of type 3 read from the unit the replies describe (the canned unit when none are given).
    TelWindow& readTcu(const QList<QByteArray>& replies = {}) {
        TelWindow& w = window();
        w.setTelType(3);
        // Replies given here are used up in the order the read asks: the identity first, then the
        // block.
        link.replies = replies;
        w.read_TCU_AllSettings();
        // The read's own box and requests are dropped, so a test counts just what its next step
        // causes. A hook a test wants to see this read must be set before the call; one meant for
        // coding alone, after it.
        dialogs.messages.clear();
        link.requests.clear();
        return w;
    }
};
}  // namespace

TEST_F(TcuRuns, ReadRunFillsEveryFieldFromTheCannedUnit) {
    TelWindow& w = window();
    w.setTelType(3);
    w.Cmd_ReadTel_Click();
    EXPECT_EQ(w.Txt_Trackwidth->text(), QStringLiteral("1471"));
    EXPECT_EQ(w.Txt_WheelCirc->text(), QStringLiteral("2000"));
    EXPECT_EQ(w.Txt_Wheelbase->text(), QStringLiteral("2890"));
    EXPECT_TRUE(w.Chk_BT->isChecked());
    EXPECT_EQ(w.Cbo_DriveWheels->currentIndex(), 1);
    EXPECT_EQ(w.Cbo_DSP_Profile->currentIndex(), 0);
    EXPECT_EQ(w.Cbo_SDVsteps->currentText(), QStringLiteral("6"));
    EXPECT_EQ(w.Txt_VIN->text(), QStringLiteral("SMP0001"));
    EXPECT_TRUE(w.Chk_VR->isChecked());
    EXPECT_TRUE(w.Chk_VR->isEnabled());
    EXPECT_EQ(w.Cbo_VRlng->currentIndex(), 2);
    EXPECT_EQ(w.Txt_MAC->text(), QStringLiteral("02-00-00-00-00-01"));
    EXPECT_EQ(w.Txt_Name->text(), QStringLiteral("TCU-TEST"));
    EXPECT_EQ(w.Txt_Passkey->text(), QStringLiteral("1234"));
    EXPECT_EQ(w.Txt_EmergNbr->text(), QStringLiteral("112"));
    EXPECT_EQ(w.Txt_IMEI_ESN->text(), QStringLiteral("00-101000-000000-1"));
    // The IMEI read 40 23 is the one request that goes to the telephone at C8; the rest go to the
    // TCU at CA.
    for (const BusRequest& r : link.requests)
        EXPECT_EQ(r.receiver, r.data == hexBytes("40 23") ? 0xC8 : 0xCA) << BytesToHex(r.data).toStdString();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, text(1630).replace("%%", "TCU") + kCrLf + kCrLf +
                                            text(1631).replace(QStringLiteral("\u00A7\u00A7"), "TCU"));
    EXPECT_TRUE(w.Cmd_CodeTel->isEnabled());

    // Type 2 reads its ESN from the TCU.
    w.setTelType(2);
    // Cleared so that the last request belongs to this second read: with type 2 the run ends by
    // asking the TCU for 40 20, where type 3 asked the telephone for 40 23.
    link.requests.clear();
    w.Cmd_ReadTel_Click();
    EXPECT_EQ(w.Txt_IMEI_ESN->text(), QStringLiteral("012345678901234"));
    EXPECT_EQ(link.requests.back().data, hexBytes("40 20"));
    EXPECT_EQ(link.requests.back().receiver, 0xCA);
}

TEST_F(TcuRuns, RefusedPasskeyLeavesItsFieldEmptyAndTheReadGoesOn) {
    link.onRequest = [&](const BusRequest& r) {
        // The hook queues the reply for the request it is looking at. One entry is queued, so the
        // requests after it are answered by the canned unit again, which is why the emergency
        // number still arrives.
        if (r.data == hexBytes("40 11")) link.replies = {replyWith(0xA2, QByteArray())};
    };
    TelWindow& w = window();
    w.setTelType(3);
    w.read_TCU_AllSettings();
    EXPECT_TRUE(w.Txt_Passkey->text().isEmpty());
    EXPECT_EQ(w.Txt_EmergNbr->text(), QStringLiteral("112"));
    EXPECT_TRUE(w.Cmd_CodeTel->isEnabled());
}

TEST_F(TcuRuns, CodingRunWritesNameBlockAndEmergencyNumberAndReadsThemBack) {
    TelWindow& w = readTcu();
    w.Txt_Name->setText(QStringLiteral("TCU 1"));
    w.Txt_Trackwidth->setText(QStringLiteral("1500"));
    w.Cbo_DSP_Profile->setCurrentIndex(5);  // never coded
    w.Cmd_CodeTel_Click();
    // The expected block is what the unit gave with bytes 3 and 4 changed, high byte first: 05 DC
    // is 5 * 256 + 220 = 1500. The profile picked above must leave no trace in it. The leading 00
    // turns the 09 put before it into the write 09 00.
    QByteArray block = cannedBlockData();
    block[3] = char(0x05), block[4] = char(0xDC);  // 1500 mm
    // Each value is read back right after its own write.
    const std::vector<QByteArray> expected = {hexBytes("00"), hexBytes("08 00"), hexBytes("41 13 54 43 55 20 31"), hexBytes("40 13"),
                                              hexBytes("09") + block, hexBytes("08 00"),
                                              hexBytes("09") + tcu::emergencyBytes(QStringLiteral("112")), hexBytes("08 05")};
    // readTcu cleared the log, so the identity and block reads at the head of the list are the
    // coding run's own: it asks for both afresh before its first write.
    std::vector<QByteArray> sent;
    for (const BusRequest& r : link.requests) sent.push_back(r.data);
    EXPECT_EQ(sent, expected);
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialogs.messages[0].text, text(1636).replace("%%", "TCU") + kCrLf + kCrLf +
                                            text(1637).replace("%%", "TCU") + kCrLf);
}

TEST_F(TcuRuns, LayoutOfTheCodingIndexDecidesWhatIsReadAndWritten) {
    // `echo` says whether the block's data starts with its number 00, `emergency` whether the
    // number is read and its field enabled, `voice` whether voice recognition can be set.
    // `blockWrite` is what precedes the 29 block bytes in the write: 09 alone for index 3, 09 00
    // for index 4.
    struct Case { quint8 ci; bool echo; bool emergency; bool voice; const char* blockWrite; };
    const Case cases[] = {{0x03, false, false, false, "09"}, {0x04, true, true, false, "09 00"}};
    for (const Case& c : cases) {
        const QByteArray data = c.echo ? cannedBlockData() : cannedBlockData().mid(1);
        link.simulating = false;
        std::vector<QByteArray> blockReadShapes;
        // Set before readTcu so that the window's read becomes entry 0; the read Code makes ahead
        // of its write is entry 1. `replyData` is noted as the request carries it, to see what
        // start of the reply's data the program expects.
        link.onRequest = [&](const BusRequest& r) {
            if (r.data == hexBytes("08 00")) blockReadShapes.push_back(r.replyData);
        };
        TelWindow& w = readTcu({identityWithCi(c.ci), replyWith(0xA0, data)});
        EXPECT_EQ(w.Txt_Trackwidth->text(), QStringLiteral("1471")) << int(c.ci);
        EXPECT_EQ(w.Txt_EmergNbr->isEnabled(), c.emergency) << int(c.ci);
        EXPECT_EQ(w.Txt_EmergNbr->text().isEmpty(), !c.emergency) << int(c.ci);
        EXPECT_EQ(w.Chk_VR->isEnabled(), c.voice) << int(c.ci);
        EXPECT_FALSE(w.Chk_VR->isChecked());
        ASSERT_TRUE(w.Cmd_CodeTel->isEnabled()) << int(c.ci);

        // The unit acknowledges and gives back what was written (the requests' built replies).
        link.replies = {identityWithCi(c.ci), replyWith(0xA0, data)};
        w.Code_TCU_All_Settings();
        const std::vector<QByteArray> written = writes();
        ASSERT_EQ(written.size(), 2u) << int(c.ci) << " name and block, never the emergency number";
        // For index 4 the 00 is cut from `data` because `blockWrite` already has it; for index 3
        // `data` never had one. Both cases thus compare the same 29 block bytes after their own
        // prefix.
        EXPECT_EQ(written[1], hexBytes(c.blockWrite) + data.mid(c.echo ? 1 : 0)) << int(c.ci);
        ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(text(1636).replace("%%", "TCU"))) << int(c.ci);
        // The read, and the read before the write, know the echo when the layout has one.
        ASSERT_GE(blockReadShapes.size(), 2u);
        for (size_t i : {0u, 1u}) EXPECT_EQ(blockReadShapes[i], c.echo ? hexBytes("00") : QByteArray()) << int(c.ci);
        // The hook refers to this pass's `blockReadShapes`, so it must not stay set once the pass
        // ends.
        link.onRequest = nullptr;
        dialogs.messages.clear();
    }
}

TEST_F(TcuRuns, BusyBlockWriteIsAskedAgainAndAStillBusyUnitStopsTheRun) {
    const QByteArray busy = replyWith(0xA1, QByteArray());
    const QByteArray acknowledged = HexToBytes(tcu::canned::kWriteAcknowledged);

    TelWindow& w = readTcu();
    // Two busy replies cost two waits of 100 and two more sends, so the block goes out three
    // times. With the name and the emergency number that makes the five writes counted below.
    QList<QByteArray> blockReplies = {busy, busy, acknowledged};
    link.onRequest = [&](const BusRequest& r) {
        // Matching 09 00 and not just 09 keeps the emergency number's write, 09 05, from taking a
        // reply out of this list.
        if (r.data.startsWith(hexBytes("09 00"))) link.replies = {blockReplies.takeFirst()};
    };
    w.Code_TCU_All_Settings();
    EXPECT_EQ(link.waits, (QList<int>{100, 100}));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(text(1636).replace("%%", "TCU")));
    EXPECT_EQ(writes().size(), 5u) << "name, the block three times, the emergency number";

    dialogs.messages.clear();
    link.requests.clear();
    link.waits.clear();
    // The hook holds the list by reference, so refilling it is enough for the second run. Three
    // replies are all it may need: the run gives up after the third busy one, having waited after
    // that one too. A fourth send would take from an empty list.
    blockReplies = {busy, busy, busy};
    w.Code_TCU_All_Settings();
    EXPECT_EQ(link.waits, (QList<int>{100, 100, 100}));
    for (const QByteArray& data : writes()) EXPECT_FALSE(data.startsWith(hexBytes("09 05"))) << "no write after a refusal";
    // The name was written and read back before the block failed, so the box has to name it as
    // already in the unit.
    expectFailureBox(QStringLiteral("Diagnostic is busy"), text(1363).replace("%%", "00"), QStringLiteral("\"Name\""), 0);
    EXPECT_FALSE(w.jobRunning());
}

TEST_F(TcuRuns, ReadBackThatDiffersFailsTheRun) {
    TelWindow& w = readTcu();
    // Set after readTcu on purpose: had the first read given TCU-TEST2 as well, the field would
    // hold that name and the read-back would match. As it is, Code writes TCU-TEST and gets one
    // character more back.
    link.onRequest = [&](const BusRequest& r) {
        if (r.data == hexBytes("40 13")) link.replies = {replyWith(0xA0, QByteArray("TCU-TEST2"))};
    };
    w.Code_TCU_All_Settings();
    expectFailureBox(text(10005), QStringLiteral("\"Name\""), QString(), 1683);
}

TEST_F(TcuRuns, FieldsTheUnitCannotTakeAreRefusedBeforeAnythingIsWritten) {
    struct Case { const char* what; std::function<void(TelWindow&)> change; const char* field; };
    // Each row spoils one field. A size is coded in two bytes, so 65535 is the highest and 70000
    // cannot fit. SMP00I1 differs from the accepted SMP0001 only by the letter I, which VINs do
    // not use. Index -1 is a combo box with nothing picked.
    const Case cases[] = {
        {"empty size", [](TelWindow& w) { w.Txt_Trackwidth->clear(); }, "Track width"},
        {"size too big", [](TelWindow& w) { w.Txt_Wheelbase->setText(QStringLiteral("70000")); }, "Wheelbase"},
        {"negative size", [](TelWindow& w) { w.Txt_WheelCirc->setText(QStringLiteral("-5")); }, "Wheel circumference"},
        {"bad VIN", [](TelWindow& w) { w.Txt_VIN->setText(QStringLiteral("SMP00I1")); }, "VIN"},
        {"non-ASCII name", [](TelWindow& w) { w.Txt_Name->setText(QStringLiteral("T\u00E9l")); }, "Name"},
        {"emergency letter", [](TelWindow& w) { w.Txt_EmergNbr->setText(QStringLiteral("11x")); }, "Emergency number"},
        {"no driven wheels", [](TelWindow& w) { w.Cbo_DriveWheels->setCurrentIndex(-1); }, "Driven wheels"},
    };
    for (const Case& c : cases) {
        // Reading again puts the unit's values back over the field the previous row spoiled, so
        // each box can be due to its own row alone.
        TelWindow& w = readTcu();
        c.change(w);
        w.Code_TCU_All_Settings();
        ASSERT_EQ(dialogs.messages.size(), 1) << c.what;
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("\"") + QLatin1String(c.field) + u'"'))
            << c.what << ": " << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(writes().empty()) << c.what;
    }

    // A CI 5 block of 29 data bytes holds no voice-recognition language: once the user picks one, the error box,
    // nothing written. (Left as read, the short block goes back as it is: see the round trips.)
    TelWindow& w = readTcu();
    w.Cbo_VRlng->setCurrentIndex(4);
    link.onRequest = [&](const BusRequest& r) {
        // left(29) keeps indexes 0 to 28, the 00 among them, and so drops the last byte, index 29,
        // where the language is held. The window was filled from the full block; the short one is
        // met when Code reads the block before writing.
        if (r.data == hexBytes("08 00")) link.replies = {replyWith(0xA0, cannedBlockData().left(29))};
    };
    w.Code_TCU_All_Settings();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(writes().empty());
}

TEST_F(TcuRuns, EmptyVinIsAskedOfTheLightModuleAndNeverWrittenAsAPlaceholder) {
    TelWindow& w = readTcu();
    w.Txt_VIN->clear();
    w.Code_TCU_All_Settings();
    EXPECT_EQ(w.Txt_VIN->text(), QStringLiteral("JN03850"));
    ASSERT_EQ(writes().size(), 3u);
    // In the write the VIN follows 09 00 and 19 block bytes, so it starts at 21. The value fetched
    // for the empty field must reach the unit as well as the window.
    EXPECT_EQ(writes()[1].mid(2 + 19, 7), QByteArray("JN03850"));

    // No VIN from the light module: Code is refused asking for it.
    dialogs.messages.clear();
    link.requests.clear();
    // The run above filled the field with JN03850, so it has to be emptied again for the light
    // module to be asked.
    w.Txt_VIN->clear();
    link.onRequest = [&](const BusRequest& r) {
        // D0 is the light module; an empty reply stands for its silence while the TCU goes on
        // answering.
        if (r.receiver == 0xD0) link.replies = {QByteArray()};
    };
    w.Code_TCU_All_Settings();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("\"VIN\"")));
    EXPECT_TRUE(writes().empty());
    EXPECT_NE(w.Txt_VIN->text(), QStringLiteral("No_Data"));

    // A placeholder name becomes the standard name.
    link.onRequest = nullptr;
    link.requests.clear();
    dialogs.messages.clear();
    // A valid VIN is put back so that the name is the one value left to replace. The digits of the
    // resulting BM03850 are those of the light module's JN03850, not of the SMP0001 typed here.
    w.Txt_VIN->setText(QStringLiteral("SMP0001"));
    w.Txt_Name->setText(QStringLiteral("No Name"));
    w.Code_TCU_All_Settings();
    EXPECT_EQ(w.Txt_Name->text(), QStringLiteral("BM03850"));
    ASSERT_FALSE(writes().empty());
    EXPECT_EQ(writes()[0], hexBytes("41 13") + QByteArray("BM03850"));
}

TEST_F(TcuRuns, AnotherUnitIsNeverCoded) {
    TelWindow& w = readTcu();
    link.simulating = false;
    QByteArray other = identityWithCi(0x05);
    // The coding index stays 5, so the part number alone tells this unit from the one that was
    // read: 89 12 31 90 gives 9123190. The checksum is renewed so that the frame is refused for
    // its content and not as damaged.
    other[6] = char(0x31), other[7] = char(0x90);  // 9123190, a TCU of type 2
    other[other.size() - 1] = char(calcXorChecksum(other.left(other.size() - 1)));
    link.replies = {other};
    w.Code_TCU_All_Settings();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Warning: detected Telephone unit")));
    EXPECT_TRUE(writes().empty());
}

TEST_F(TcuRuns, AUnitWithoutIdentityEndsTheReadInNoResponseWithTheFieldsAsTheyWere) {
    // The fields of the window, in the order the window holds them.
    const auto fields = [](const TelWindow& w) {
        // Name and value are joined, so a mismatch says which field changed. Lists and check boxes
        // are included because a block read one byte off would show in them too.
        QStringList shown;
        for (const QLineEdit* e : w.findChildren<QLineEdit*>()) shown << e->objectName() + u'=' + e->text();
        for (const QComboBox* c : w.findChildren<QComboBox*>())
            shown << c->objectName() + u'=' + QString::number(c->currentIndex());
        for (const QCheckBox* c : w.findChildren<QCheckBox*>())
            shown << c->objectName() + u'=' + QString::number(c->isChecked());
        return shown;
    };
    // Only the identity unanswered: read by a guessed coding index, the block was shown one byte off.
    const auto allButTheIdentity = [](const BusRequest& r) -> std::optional<QByteArray> {
        // No value means no answer at all, unlike a reply with a refusing status.
        if (r.data == hexBytes("00")) return std::nullopt;
        if (r.data == hexBytes("08 00")) return replyWith(0xA0, cannedBlockData());
        return replyWith(0xA0, QByteArray("TCU-TEST"));
    };
    struct Case { const char* what; std::function<std::optional<QByteArray>(const BusRequest&)> answer; };
    // The empty function leaves the link without any answer of its own, and with both simulated
    // sources switched off below nothing replies.
    const Case cases[] = {{"nothing answered", {}}, {"all but the identity answered", allButTheIdentity}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TelWindow& w = readTcu();
        const QStringList before = fields(w);
        // Switched off only after readTcu has filled the window from the canned unit: the fields
        // must hold real values for "as they were" to prove anything.
        link.simulating = false;
        link.answerWithSimulatedReply = false;
        link.answer = c.answer;
        w.read_TCU_AllSettings();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(text(10001))) << dialogs.messages[0].text.toStdString();
        // One request in all: without an identity the layout of the block is unknown, so the run
        // must stop before asking for it, even where the unit would answer.
        EXPECT_EQ(sentData(), std::vector<QByteArray>{hexBytes("00")});
        EXPECT_EQ(fields(w), before);
        EXPECT_TRUE(w.Cmd_ReadTel->isEnabled());
        EXPECT_FALSE(w.jobRunning());
        // The next pass starts with readTcu, which needs the canned unit answering again, and with
        // a new window, so nothing carries over from this one.
        link.answer = nullptr;
        link.simulating = true;
        link.answerWithSimulatedReply = true;
        delete TelWindow::loaded();
    }
}
