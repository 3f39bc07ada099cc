// The DSP window: generation by coding index, block 0x53 decoded by its table, the VIN of block 0x54, and a read
// that never shows what an earlier read found.
#include "coding/dsp/DspWindow.h"

#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/core/ProgramState.h"
#include "support/CloseWays.h"
#include "support/ErrorMatchers.h"
#include "support/Frames.h"
#include "support/WindowBench.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <functional>
#include <utility>

using namespace qm;

namespace {
using qmtest::hexBytes;

// The last byte of the frame must already be the checksum's place: it is overwritten with the XOR
// of all bytes before it, so the size stays the same. The frame must not be empty.
QByteArray withChecksum(QByteArray frame) {
    frame[frame.size() - 1] = char(calcXorChecksum(frame.left(frame.size() - 1)));
    return frame;
}
// A reply frame with the coding index at byte 9. The checksum is set again after the change, so
// the frame differs from the canned one in nothing but the index and its checksum.
QByteArray identityWithCi(quint8 ci) {
    QByteArray frame = HexToBytes(dsp::canned::kIdentity);
    frame[9] = char(ci);
    return withChecksum(frame);
}
// Block 0x53 with data byte `at` (from 1) set to `value`.
QByteArray settingsWith(int at, quint8 value) {
    QByteArray frame = HexToBytes(dsp::canned::kSettings);
    // Four header bytes and the echoed block number come first, so data byte 1 is frame byte 5,
    // and `at` = 5 lands on frame byte 9.
    frame[4 + at] = char(value);
    return withChecksum(frame);
}
// Drops the five leading bytes and the checksum: a 22-byte reply leaves the 16 data bytes.
QByteArray dataOf(const QByteArray& reply) { return reply.mid(5, reply.size() - 6); }

class DspWindowTest : public qmtest::WindowBench {
protected:
    DspWindowTest() {
        link.simulating = true;
        dialogs.questionsAnswerNo = true;
    }
    // loaded() gives null once a test has closed and freed the window, and deleting null does
    // nothing. Otherwise the window would live on into the next test.
    ~DspWindowTest() override { delete DspWindow::loaded(); }
    DspWindow& window() { return *DspWindow::instance(); }
    // The texts stand in the order of DspList, which the expected lists below must follow.
    QStringList shownLists() {
        QStringList texts;
        for (int i = 0; i < int(dsp::DspList::Count); ++i) texts.append(window().list(dsp::DspList(i))->currentText());
        return texts;
    }
};
}  // namespace

TEST(DspDecode, TheVinTakesTwoCharactersAndTheHexDigitsOfTheNextBytes) {
    EXPECT_EQ(dsp::vinFromBlock(dataOf(HexToBytes(dsp::canned::vinBlock()))), QStringLiteral("SM00001"));
    // 4A 4E are the characters J and N. The next bytes give the digits 03850F, of which the first
    // five are used, so the last half byte is dropped. Four bytes hold too few digits and raise an
    // error.
    EXPECT_EQ(dsp::vinFromBlock(hexBytes("4A 4E 03 85 0F")), QStringLiteral("JN03850"));
    EXPECT_QM_ERROR(dsp::vinFromBlock(hexBytes("4A 4E 03 85")), err::InvalidCall);
}

TEST(DspDecode, GenerationByCodingIndex) {
    struct Case { int ci; const char* text; bool blocks, supported; };
    // Index 0 has no blocks to read and yet counts as supported, so a read of it ends without an
    // error. Index 2 has a name but is refused like the unknown 7.
    const Case cases[] = {{0, "", false, true}, {1, "DSP", true, true}, {2, "DSP2", false, false}, {7, "???", false, false}};
    for (const Case& c : cases) {
        const dsp::Generation g = dsp::generationFor(c.ci);
        EXPECT_EQ(g.text, QLatin1String(c.text)) << c.ci;
        EXPECT_EQ(g.readsBlocks, c.blocks) << c.ci;
        EXPECT_EQ(g.supported, c.supported) << c.ci;
    }
}

TEST_F(DspWindowTest, ReadShowsTheCannedAmplifier) {
    DspWindow& w = window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("DSP"));
    // The field holds another VIN before the read, so the one checked afterwards must come from
    // block 0x54.
    EXPECT_EQ(w.Txt_VIN->text(), QStringLiteral("BM12345"));
    w.Cmd_Read_Click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.value(0).text.toStdString();
    EXPECT_TRUE(w.Txt_ID->toPlainText().contains(QStringLiteral("6 905 119")));
    EXPECT_EQ(w.txt_DSPtype->toPlainText(), QStringLiteral("DSP"));
    EXPECT_EQ(w.Txt_VIN->text(), QStringLiteral("SM00001"));
    EXPECT_EQ(shownLists(), (QStringList{"Low", "Standard", "E38", "On-Board Monitor", "E38"}));
    EXPECT_TRUE(w.Chk_RearMID->isChecked());
    std::vector<QByteArray> data;
    for (const BusRequest& r : link.requests) data.push_back(r.data);
    EXPECT_EQ(data, (std::vector<QByteArray>{hexBytes("00"), hexBytes("08 53"), hexBytes("08 54")}));
    EXPECT_EQ(link.requests[1].receiver, 0x6A);
    EXPECT_EQ(link.requests[1].replyCommand, std::optional<quint8>(0xA0));
    for (size_t i : {1u, 2u}) {
        // 22 is four header bytes, the block number, 16 data bytes and the checksum.
        EXPECT_EQ(link.requests[i].replyLength, 22) << "the echoed block number and 16 data bytes";
        // The expected echo is the request without its command byte: 53 for the request 08 53.
        EXPECT_EQ(link.requests[i].replyData, link.requests[i].data.mid(1));
    }
    EXPECT_TRUE(w.Cmd_Read->isEnabled());

    // The language texts keep every selection.
    w.loadLngResource(QStringLiteral("EN"));
    EXPECT_EQ(shownLists(), (QStringList{"Low", "Standard", "E38", "On-Board Monitor", "E38"}));
}

TEST_F(DspWindowTest, EachReadStartsFromEmptyFields) {
    DspWindow& w = window();
    w.Cmd_Read_Click();
    // Without a checked box here, finding it unchecked after the second read would prove nothing.
    ASSERT_TRUE(w.Chk_RearMID->isChecked());
    // A second amplifier without a rear MID and a sub coupling no entry has.
    link.replies = {identityWithCi(1), withChecksum(settingsWith(5, 0x29)).replace(6, 1, QByteArray(1, '\x05'))};
    // Setting frame byte 6, which is data byte 2, to 05 came after the checksum was made, so it is
    // made again.
    link.replies[1] = withChecksum(link.replies[1]);
    w.Cmd_Read_Click();
    EXPECT_FALSE(w.Chk_RearMID->isChecked());
    EXPECT_EQ(w.Cbo_Sub->currentIndex(), -1);
    EXPECT_EQ(w.Cbo_Chassis->currentText(), QStringLiteral("E39"));
    EXPECT_EQ(w.Cbo_Controller->currentText(), QStringLiteral("High MID"));

    // A block too short: the error box, and no value of the earlier reads.
    link.replies = {identityWithCi(1), hexBytes("6A 06 3F A0 53 11 01 40 00")};
    link.replies[1] = withChecksum(link.replies[1]);
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(w.Cbo_Chassis->currentIndex(), -1);
    // The first read filled this field. It is empty although this read failed, so the fields are
    // cleared before the blocks are in.
    EXPECT_TRUE(w.Txt_VIN->text().isEmpty());
    EXPECT_TRUE(w.Cmd_Read->isEnabled());
}

TEST_F(DspWindowTest, CodingIndexDecidesWhatIsRead) {
    struct Case { quint8 ci; const char* type; bool error; };
    const Case cases[] = {{0x00, "", false}, {0x02, "DSP2", true}, {0x07, "???", true}};
    for (const Case& c : cases) {
        DspWindow& w = window();
        link.requests.clear();
        dialogs.messages.clear();
        link.replies = {identityWithCi(c.ci)};
        w.Cmd_Read_Click();
        EXPECT_EQ(w.txt_DSPtype->toPlainText(), QLatin1String(c.type)) << int(c.ci);
        // The identity is shown even when its coding index is then refused.
        EXPECT_FALSE(w.Txt_ID->toPlainText().isEmpty()) << int(c.ci);
        EXPECT_EQ(link.requests.size(), 1u) << int(c.ci) << ": no block read";
        ASSERT_EQ(dialogs.messages.size(), c.error ? 1 : 0) << int(c.ci);
        if (c.error) {
            EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(10018) + QStringLiteral("\r\n\r\n")));
            EXPECT_TRUE(log.lines.join(u'\n').contains(QStringLiteral("Cmd_Read_Click")));
        }
    }

    // No amplifier on a real bus: the no-response box.
    link.simulating = false;
    link.answerWithSimulatedReply = false;
    link.requests.clear();
    dialogs.messages.clear();
    window().Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(10001)));
    ASSERT_EQ(link.requests.size(), 1u);
}

TEST_F(DspWindowTest, EachListShowsTheEntryWhoseValueTheByteHoldsOrNone) {
    // Block 0x53 data bytes 2, 3, 5 and 9 → the item value each list shows (-1: no entry has the value, nothing
    // selected), and the rear-MID bit.
    struct Row { const char* what; const char* data; std::array<int, 5> values; bool rearMid; };
    // Data byte 5 feeds three controls: the high half is the chassis, bit 0x02 the rear MID, and
    // the rest of the low half the controller. 0x16 gives chassis 1, rear MID set and controller
    // 4; 0x29 gives 2, not set and 9.
    const Row rows[] = {
        {"canned amplifier", "11 01 40 3C 16 00 82 02 00 00 05 0A 00 00 00 00", {1, 64, 1, 4, 0}, true},
        {"E39 with a high MID", "11 03 64 00 29 00 00 00 01 00 00 00 00 00 00 00", {3, 100, 2, 9, 1}, false},
        {"values no entry has", "00 05 41 00 72 00 00 00 02 00 00 00 00 00 00 00", {-1, -1, -1, -1, -1}, true},
        {"all zero", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", {-1, -1, -1, -1, 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        dialogs.messages.clear();
        link.replies = {identityWithCi(1), qmtest::frameOf((QByteArray("6A 14 3F A0 53 ") + row.data).constData()),
                        HexToBytes(dsp::canned::vinBlock())};
        // The window is the same in all rows, so a row expecting -1 also shows that the selection
        // of the row before is gone.
        DspWindow& w = window();
        w.Cmd_Read_Click();
        ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages[0].text.toStdString();
        for (int i = 0; i < int(dsp::DspList::Count); ++i) {
            const QComboBox* list = w.list(dsp::DspList(i));
            // The index is tested first because the data of an empty selection converts to 0,
            // which is a real item value of the last list.
            EXPECT_EQ(list->currentIndex() < 0 ? -1 : list->currentData().toInt(), row.values[size_t(i)])
                << list->objectName().toStdString();
        }
        EXPECT_EQ(w.Chk_RearMID->isChecked(), row.rearMid);
    }
}

TEST_F(DspWindowTest, DuringAReadASecondReadIsRefusedAndClosingStopsItThenTheWindowGoes) {
    const auto esc = [](DspWindow& w) { qmtest::pressEsc(&w); };
    const auto titleBar = [](DspWindow& w) { qmtest::closeByTitleBar(&w); };
    struct Row { const char* what; std::function<void(DspWindow&)> act; bool closes; };
    const Row rows[] = {
        {"a second read", [](DspWindow& w) { w.Cmd_Read_Click(); }, false},
        {"Close", [](DspWindow& w) { w.Cmd_Close_Click(); }, true},
        {"Esc", esc, true},
        {"the title bar", titleBar, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        dialogs.messages.clear();
        link.requests.clear();
        DspWindow* w = DspWindow::instance();
        w->show();
        // Turns null when the window is destroyed, which the raw pointer cannot tell.
        QPointer<DspWindow> guard(w);
        bool acted = false;
        bool lockedDuring = false;
        link.onRequest = [&](const BusRequest&) {
            // Acts during the first request alone. Otherwise the second read would be tried again
            // at each later request of the first, with a box each time.
            if (std::exchange(acted, true)) return;
            row.act(*w);
            // Carries out pending deletions now, while the job is still on the stack, so a window
            // freed too early is caught by the next check.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(guard.isNull()) << "never freed under its job";
            // Closing hides the window at once, though the object stays until its job has
            // returned.
            EXPECT_EQ(w->isVisible(), !row.closes);
            lockedDuring = !w->Cmd_Read->isEnabled() && !w->Cmd_Close->isEnabled() && !w->Cbo_Sub->isEnabled();
        };
        w->Cmd_Read_Click();
        // The handler refers to locals of this row, so it must be gone before they are.
        link.onRequest = nullptr;
        // Also fails if the handler did not run or left early at its assertion, since that leaves
        // the flag false.
        EXPECT_TRUE(lockedDuring);
        // The job has returned, so a deletion asked for by the close may now take place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (row.closes) {
            EXPECT_EQ(link.requests.size(), 1u) << "nothing asked after the close";
            EXPECT_TRUE(dialogs.messages.isEmpty());
            EXPECT_TRUE(guard.isNull());
            EXPECT_EQ(DspWindow::loaded(), nullptr);
        } else {
            EXPECT_EQ(link.requests.size(), 3u) << "the first read ran to its end";
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("Another bus job")));
            EXPECT_EQ(w->Cbo_Controller->currentText(), QStringLiteral("On-Board Monitor"));
            EXPECT_TRUE(w->Cmd_Read->isEnabled());
            // This row did not close the window; deleting it gives the next row a new one.
            delete w;
        }
    }
}
