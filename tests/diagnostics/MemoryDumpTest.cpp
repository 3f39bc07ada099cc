// The memory dump: its device list, file name and status lines, a dump that keeps byte k at offset k or stops,
// and the logged read with its checked device address.
#include "DeviceToolsFixture.h"

#include "bus/Frame.h"
#include "diagnostics/DeviceDataRead.h"
#include "diagnostics/EepromToBin.h"
#include "frame/core/Language.h"
#include "support/FakeWindowHost.h"
#include "support/FileBytes.h"
#include "support/FullDisk.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace qm;
using namespace qm::dump;
using qmtest::hexBytes;

namespace {
// A reply of the device with `count` data bytes, each its memory offset.
QByteArray block(quint8 device, int offset, int count = 32) {
    // Builds the frame as sender, length, receiver 3F, command A0, data, final byte. The data
    // bytes equal their offsets, so a byte saved at the wrong place shows by its value alone. The
    // final byte is a constant 0 and is not computed from the rest.
    QByteArray f;
    f.append(char(device));
    // The length counts receiver, command, data and the final byte: 32 data bytes give 35, and an
    // empty block gives 3.
    f.append(char(count + 3));
    f.append('\x3F');
    f.append('\xA0');
    // The highest value in a full dump is 224 + 31 = 255, so the values fit one byte and do not
    // repeat within the 256.
    for (int i = 0; i < count; ++i) f.append(char(offset + i));
    f.append('\0');
    return f;
}

using qmtest::readFileBytes;
}  // namespace

TEST(MemoryDump, EntriesNamesLinesAndAddresses) {
    const QStringList entries = deviceEntries();
    // The list is sorted by text, so an entry's position is not its address; the tests therefore
    // select by text and entryAddress reads the address back out of it.
    EXPECT_EQ(entries.size(), 256);
    EXPECT_TRUE(entries.contains(QStringLiteral("GT 0x3B")));
    EXPECT_TRUE(entries.contains(QStringLiteral("IKE 0x80")));
    EXPECT_TRUE(entries.contains(QStringLiteral("[unknown] 0x04")));
    QStringList sorted = entries;
    sorted.sort();
    EXPECT_EQ(entries, sorted);
    EXPECT_EQ(entryAddress(QStringLiteral("IKE 0x80")), 0x80);

    const QDateTime t(QDate(2026, 12, 13), QTime(14, 5, 9));
    // Both names fit the first four characters of the entry with the end blank dropped: "IKE "
    // becomes IKE, while the shorter "GT 0x3B" still carries its 0.
    EXPECT_EQ(defaultFileName(QStringLiteral("/data"), QStringLiteral("IKE 0x80"), t),
              QStringLiteral("/data/IKE_20261213_140509.bin"));
    EXPECT_EQ(defaultFileName(QStringLiteral("/data"), QStringLiteral("GT 0x3B"), t),
              QStringLiteral("/data/GT 0_20261213_140509.bin"));

    EXPECT_EQ(readingLine(32), QStringLiteral("Reading 32 bytes from offset 32    0x0020"));
    EXPECT_EQ(savedLine(256, QStringLiteral("bin")), QStringLiteral("256  [0x0100] bytes read and saved to .bin file"));
    // The same read request in two framings. Protocol 1 has sender, length 04 for the bytes after
    // it, receiver, data and XOR; protocol 2 has no sender, and its length 05 counts the whole
    // frame. In both, 06 is the command and 20 the offset 32.
    EXPECT_EQ(buildSerialPacket(0x3F, 0x80, memoryRead(0x80, 32).data, 1), hexBytes("3F 04 80 06 20 9D"));
    EXPECT_EQ(buildSerialPacket(0x3F, 0x80, memoryRead(0x80, 32).data, 2), hexBytes("80 05 06 20 A3"));

    struct Case {
        const char* text;
        int address;  // -1: refused
    };
    // Accepted are one or two hex digits after an optional 0x or h, with blanks around them
    // ignored. 0x1FF is refused rather than cut down to FF, and a prefix without digits is refused
    // too.
    for (const Case& c : {Case{"FF", 0xFF}, Case{"0xFF", 0xFF}, Case{"hFF", 0xFF}, Case{" 0x80 ", 0x80},
                          Case{"7", 0x07}, Case{"0x1FF", -1}, Case{"G1", -1}, Case{"h", -1}, Case{"0x", -1},
                          Case{"", -1}, Case{"-1", -1}, Case{"F F", -1}}) {
        const auto a = parseDeviceAddress(QString::fromLatin1(c.text));
        // -1 lies outside 0 to 255, so a refusal cannot be mistaken for an address.
        EXPECT_EQ(a.has_value() ? int(*a) : -1, c.address) << c.text;
    }
}

namespace {
// Drives the dump window against the recording link: a test queues one reply per block in
// link.replies, clicks Read, then checks the requests, the file and the status line. The window is
// closed in the destructor body, before the temporary directory is removed with its member.
class DumpWindowTest : public qmtest::DeviceToolsTest {
protected:
    DumpWindowTest() {
        dialogs.questionsAnswerNo = true;
        path = dir.filePath(QStringLiteral("dump.bin"));
    }
    ~DumpWindowTest() override { closeAndDelete(EepromToBin::loaded()); }
    // Selects the device and copies path into the window, so a test that changes path must do so
    // before calling this. It can be called again on the same window to reset both inputs.
    EepromToBin& window() {
        EepromToBin& w = *EepromToBin::instance();
        w.Cbo_Device->setCurrentIndex(w.Cbo_Device->findText(QStringLiteral("IKE 0x80")));
        w.Txt_OutputFile->setText(path);
        return w;
    }
    QTemporaryDir dir;
    QString path;
};
}  // namespace

TEST_F(DumpWindowTest, AFullDumpKeepsEveryByteAtItsOffsetAndReplacesTheFile) {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Longer than the 256 bytes of a dump and of another content, so a file that was only written
    // over, not replaced, would keep 1000 bytes.
    old.write(QByteArray(1000, 'x'));
    old.close();
    EepromToBin& w = window();
    for (int offset = 0; offset < 256; offset += 32) link.replies.append(block(0x80, offset));
    w.Cmd_Read_Click();
    ASSERT_EQ(link.requests.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(link.requests[i].receiver, 0x80);
        // Command 06 and the block's offset, from 00 through 20 and 40 up to E0. The offset is a
        // single byte, which covers exactly the 256 bytes read.
        EXPECT_EQ(link.requests[i].data, hexBytes("06") + QByteArray(1, char(i * 32)));
        EXPECT_EQ(link.requests[i].replyTo, std::optional<quint8>(0x3F));
        EXPECT_EQ(link.requests[i].replyCommand, std::optional<quint8>(0xA0));
    }
    const QByteArray bytes = readFileBytes(path);
    ASSERT_EQ(bytes.size(), 256);
    // char may be signed, so without the cast the bytes from 0x80 up would compare as negative
    // numbers.
    for (int k = 0; k < 256; ++k) EXPECT_EQ(quint8(bytes[k]), k);
    EXPECT_EQ(w.Label4->text(), QStringLiteral("256  [0x0100] bytes read and saved to .bin file"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A reply of an uneven size does not stop the dump: its bytes are saved as they came and the line
// names the block. The offsets named are those requested, not positions in the file, which shift
// after an uneven block.
TEST_F(DumpWindowTest, TheStatusLineNamesTheBytesSavedAndEveryUnevenBlock) {
    const QString saved = QStringLiteral(" bytes read and saved to .bin file");
    struct Case {
        const char* name;
        QList<int> blockSizes;  // data bytes of the reply to each offset in turn
        qint64 fileSize;
        QString line;
    };
    // The second row adds up to 32+31+32+0+32+31+32+32 = 222, or 0x00DE. Its two 31-byte blocks
    // share one group, and the reply with no data counts as a short block of 0 bytes, unlike a
    // missing reply, which ends the dump.
    const Case cases[] = {
        {"every block short", QList<int>(8, 31), 248,
         QStringLiteral("248  [0x00F8]") + saved +
             QStringLiteral("; short blocks: 31 bytes at offsets 0, 32, 64, 96, 128, 160, 192, 224")},
        {"short and empty blocks grouped by size", {32, 31, 32, 0, 32, 31, 32, 32}, 222,
         QStringLiteral("222  [0x00DE]") + saved +
             QStringLiteral("; short blocks: 31 bytes at offsets 32, 160; 0 bytes at offset 96")},
        {"a long block", {32, 33, 32, 32, 32, 32, 32, 32}, 257,
         QStringLiteral("257  [0x0101]") + saved + QStringLiteral("; long blocks: 33 bytes at offset 32")},
    };
    EepromToBin& w = window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops replies left by an earlier row, which would otherwise answer this row's first
        // blocks.
        link.replies.clear();
        for (int i = 0; i < c.blockSizes.size(); ++i) link.replies.append(block(0x80, i * 32, c.blockSizes[i]));
        w.Cmd_Read_Click();
        EXPECT_EQ(readFileBytes(path).size(), c.fileSize);
        EXPECT_EQ(w.Label4->text(), c.line);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(DumpWindowTest, ARefusedDumpLeavesAnExistingFileUntouched) {
    {
        // The inner scope closes the file, so its text is on disk before the dump is tried.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier dump");
    }
    EepromToBin& w = window();
    {
        // The job lasts as long as this object, so the click must happen inside the scope to find
        // the bus taken.
        const BusJob other = link.beginBusJob();  // a coding window's job holds the bus
        w.Cmd_Read_Click();
    }
    EXPECT_TRUE(link.requests.empty());
    ASSERT_EQ(dialogs.messages.size(), 1) << "the busy bus is said once";
    EXPECT_EQ(readFileBytes(path), QByteArray("earlier dump"));
    EXPECT_TRUE(w.Cmd_Read->isEnabled());
}

TEST_F(DumpWindowTest, AFileThatCannotTakeTheBytesIsOneErrorAndNoSavedLine) {
    // The device for a full disk: opening and buffered writes succeed, the bytes never reach it.
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable()) GTEST_SKIP() << "no /dev/full here";
    // Set before window(), which copies the path into the text box.
    path = QStringLiteral("/dev/full");
    EepromToBin& w = window();
    for (int offset = 0; offset < 256; offset += 32) link.replies.append(block(0x80, offset));
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("/dev/full")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(w.Label4->text().contains(QStringLiteral("saved"))) << w.Label4->text().toStdString();
    // The bus job must end on the error path too, or the next job would be refused.
    EXPECT_FALSE(link.busJobRunning());
}

// A disk that fills at the first byte or part way: one error box that names the file and says what became of it,
// no saved line; an earlier dump keeps every byte, a new file is not there.
TEST_F(DumpWindowTest, AFailedDumpLeavesTheEarlierFileAsItWas) {
    // As long as a full dump, so the size alone could not tell the two apart; the contents are
    // compared instead.
    const QByteArray earlier(256, '\x5A');
    for (const bool existed : {false, true}) {
        // With room for 100 bytes the fourth block, offsets 96 to 127, is the one that no longer
        // fits.
        for (const qint64 room : {qint64(0), qint64(100)}) {
            SCOPED_TRACE(testing::Message() << "existed " << existed << ", room " << room);
            QFile::remove(path);
            if (existed) qmtest::writeFileBytes(path, earlier);
            dialogs.messages.clear();
            EepromToBin& w = window();
            // The window is the same one in all four passes, so the line of an earlier pass must
            // not be taken for this one's.
            w.Label4->clear();
            link.replies.clear();
            for (int offset = 0; offset < 256; offset += 32) link.replies.append(block(0x80, offset));
            {
                // Limits the disk only around the click; the test's own writing of the earlier
                // file stays outside it.
                const qmtest::FullDisk disk(room);
                w.Cmd_Read_Click();
            }
            ASSERT_EQ(dialogs.messages.size(), 1);
            // Message 3110 is for a file that existed before and 3111 for a new one; the path
            // takes the place of %%.
            EXPECT_TRUE(dialogs.messages[0].text.contains(
                LoadResString(existed ? 3110 : 3111).replace(QStringLiteral("%%"), path)))
                << dialogs.messages[0].text.toStdString();
            EXPECT_FALSE(w.Label4->text().contains(QStringLiteral("saved")));
            if (existed) {
                EXPECT_EQ(readFileBytes(path), earlier);
            } else {
                EXPECT_FALSE(QFile::exists(path));
            }
            // Hidden files are listed as well, so a temporary file left behind by the failed write
            // would show up here.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                      existed ? QStringList{QStringLiteral("dump.bin")} : QStringList{});
        }
    }
}

TEST_F(DumpWindowTest, ABlockWithoutReplyStopsTheDumpWithACorrectPrefix) {
    EepromToBin& w = window();
    // Keeps the link from filling in the simulated reply, so the empty entry below means silence
    // at offset 32.
    link.answerWithSimulatedReply = false;
    link.replies = {block(0x80, 0), QByteArray(), block(0x80, 64)};
    w.Cmd_Read_Click();
    // The third reply stays unused: reading on after the gap would put the bytes of offset 64 at
    // offset 32 of the file.
    EXPECT_EQ(link.requests.size(), 2u);
    const QByteArray bytes = readFileBytes(path);
    ASSERT_EQ(bytes.size(), 32);
    EXPECT_EQ(quint8(bytes[31]), 31);
    EXPECT_TRUE(w.Label4->text().startsWith(QStringLiteral("32  [0x0020] bytes")));
    EXPECT_TRUE(w.Label4->text().contains(QStringLiteral("offset 32 (0x0020)")));
    EXPECT_TRUE(w.Cmd_Read->isEnabled());
}

TEST_F(DumpWindowTest, TheLoggedReadChecksTheAddressAndLogsOnlyWhenOff) {
    qmtest::FakeWindowHost host;
    const QString caption = QStringLiteral("&Read Device Data\u2026");
    // Each refused text costs one message and stops before the bus is used or logging is switched
    // on.
    for (const char* bad : {"0x1FF", "G1", "h"}) {
        dialogs.inputAnswers.enqueue(QString::fromLatin1(bad));
        menuToolsReadDeviceData_Click(&main_, caption);
    }
    EXPECT_TRUE(link.requests.empty());
    EXPECT_EQ(dialogs.messages.size(), 3);
    EXPECT_TRUE(host.loggingSwitches.isEmpty());

    dialogs.inputAnswers.enqueue(QString());  // Cancel
    menuToolsReadDeviceData_Click(&main_, caption);
    EXPECT_TRUE(link.requests.empty());

    ASSERT_FALSE(dialogs.inputs.isEmpty());
    // The title comes from the menu caption, without its & mark and its ellipsis.
    EXPECT_EQ(dialogs.inputs[0].title, QStringLiteral("Read Device Data"));
    EXPECT_EQ(dialogs.inputs[0].defaultText, QStringLiteral("0x00"));
    EXPECT_TRUE(dialogs.inputs[0].prompt.endsWith(
        QStringLiteral("Valid input formats are FF, 0xFF and hFF,\r\nWhere FF is the device address in hex.")));

    for (const char* good : {"FF", "0xFF", "hFF"}) {
        dialogs.inputAnswers.enqueue(QString::fromLatin1(good));
        menuToolsReadDeviceData_Click(&main_, caption);
    }
    // Three accepted spellings of the same address, with eight blocks of 32 bytes each.
    ASSERT_EQ(link.requests.size(), 24u);
    for (const BusRequest& r : link.requests) {
        EXPECT_EQ(r.receiver, 0xFF);
        EXPECT_TRUE(r.simulatedReply.isEmpty());
    }
    EXPECT_EQ(host.loggingSwitches, QList<bool>{true}) << "switched on once, while it was off";
}

TEST_F(DumpWindowTest, TheFileNameFollowsTheDeviceOrTheSaveDialog) {
    qmtest::FakeWindowHost host;
    // A copy of the shared clock, put back at the end so that later tests do not get the fixed
    // time.
    const auto clock = EepromToBin::fileClock();
    EepromToBin::fileClock() = [] { return QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)); };
    EepromToBin& w = *EepromToBin::instance();
    w.Cbo_Device->setCurrentIndex(w.Cbo_Device->findText(QStringLiteral("IKE 0x80")));
    // The handler is called directly; it builds the default name from the selected entry and
    // fileClock.
    w.Cbo_Device_Click();
    EXPECT_TRUE(w.Txt_OutputFile->text().endsWith(QStringLiteral("/IKE_20261213_140509.bin")));

    host.savePathAnswer = path;
    w.Cmd_OutputFile_Click();
    ASSERT_EQ(host.saveDialogs.size(), 1);
    EXPECT_EQ(host.saveDialogs[0].filter, QStringLiteral("All Files|*.*|Binary Files|*.bin"));
    // The index counts from 1, so 2 preselects Binary Files.
    EXPECT_EQ(host.saveDialogs[0].filterIndex, 2);
    EXPECT_EQ(w.Txt_OutputFile->text(), path);
    host.savePathAnswer.clear();
    w.Cmd_OutputFile_Click();
    EXPECT_EQ(w.Txt_OutputFile->text(), path) << "Cancel changes nothing";
    EepromToBin::fileClock() = clock;
}
