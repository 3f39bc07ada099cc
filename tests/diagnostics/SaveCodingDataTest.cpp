// Code > Save raw coding data: the device choice, the block reading, the file's name and lines, all mode into the
// data folder, truncated readings and errors.
#include "ScanTestSupport.h"

#include "bus/DeviceNames.h"
#include "bus/DiagRequests.h"
#include "bus/Frame.h"
#include "bus/NumberFormat.h"
#include "bus/SupplierFault.h"
#include "diagnostics/SaveCodingData.h"
#include "frame/core/ByteText.h"
#include "frame/core/Paths.h"
#include "frame/core/QmError.h"
#include "link/Seams.h"
#include "link/SimulatedCar.h"
#include "support/FakeWindowHost.h"
#include "support/FileBytes.h"
#include "support/FullDisk.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"
#include "support/Frames.h"
#include "support/SimulatedLink.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace qm;
using namespace qmtest;

namespace {

const QString kSaveCaption = QStringLiteral("Save raw coding data");

QByteArray frame(const char* hex) { return HexToBytes(QString::fromLatin1(hex)); }

// Fixture for the whole save job, with recorders in place of the dialogs, the bus and the progress
// window. The data folder is redirected through the environment to a temporary one, and TearDown
// puts the earlier value back. chosenFolder is where the save dialog's answers point, kept apart
// from dataFolder so that a file in the wrong one shows.
class SaveCodingData : public ::testing::Test {
protected:
    void SetUp() override {
        savedDataDir_ = qgetenv("QUILLMAR_DATA_DIR");
        qputenv("QUILLMAR_DATA_DIR", dataFolder.path().toLocal8Bit());
        dialogs.questionsAnswerNo = true;
        app::AppVersionText = QStringLiteral("1.2.3");
        // The fixed clock makes the names and the "File written" line predictable; in a file name
        // it reads 20260312_141502.
        setScanClock([] { return QDateTime(QDate(2026, 3, 12), QTime(14, 15, 2)); });
    }
    void TearDown() override { qputenv("QUILLMAR_DATA_DIR", savedDataDir_); }

    QStringList dataFiles() const { return QDir(dataFolder.path()).entryList(QDir::Files, QDir::Name); }
    // Lines are split at CRLF, so a file ending in CRLF yields an empty last entry, and one ending
    // in an empty line yields two. A file that cannot be opened gives an empty list, which is why
    // callers read with value() or check the size first.
    static QStringList fileLines(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList l = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        return l;
    }
    // Lists the block numbers asked of one device, in order and with repeats. A block request has
    // four data bytes starting with 08, and the second is the block; the identity request has a
    // single byte and is left out. The cast to quint8 keeps numbers above 127 from turning
    // negative.
    QList<int> blocksAsked(quint8 device) const {
        QList<int> blocks;
        for (const BusRequest& r : link.requests)
            if (r.receiver == device && r.data.size() == 4 && r.data[0] == '\x08') blocks.append(quint8(r.data[1]));
        return blocks;
    }
    // One device answering its identity (the GT's) and then the given block replies.
    void oneDevice(quint8 address, const QList<QByteArray>& blocks) {
        // The picker answers with the address in decimal, so 0x3B is "59".
        host.deviceAnswer = QString::number(address);
        // Once the queued replies are used up a request stays unanswered, which is how the cases
        // make a device fall silent.
        link.answerWithSimulatedReply = false;
        link.replies = {SetNewTxAdr(HexToBytes(GetSimulatedCodingReply(0, 0x3B, 0)), address)};
        link.replies += blocks;
    }

    ScanTestState state;
    RecordingLogSink log;
    RecordingDialogs dialogs;
    FakeWindowHost host;
    RecordingRequester link;
    RecordingProgress progress;
    QTemporaryDir dataFolder;
    QTemporaryDir chosenFolder;

private:
    QByteArray savedDataDir_;
};

}  // namespace

TEST_F(SaveCodingData, AllModeInSimulationSavesEveryAnsweringDeviceIntoTheDataFolder) {
    link.simulating = true;
    host.deviceAnswer = QStringLiteral("All");
    host.panel4Text = QStringLiteral("AB12345");
    SaveRawCodingData(link, progress, kSaveCaption);

    // The picker was opened once.
    EXPECT_EQ(host.deviceRequests, QList<int>{1}) << "all devices offered";
    EXPECT_TRUE(host.saveDialogs.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "all mode asks nothing, not even about 0x7F";
    const QStringList files = dataFiles();
    ASSERT_EQ(files.size(), 4) << files.join(QLatin1Char(' ')).toStdString();
    // Finds a file by the start of its name and gives its path, or an empty string when there is
    // none.
    const auto fileOf = [&](const QString& prefix) {
        for (const QString& f : files)
            if (f.startsWith(prefix)) return dataFolder.filePath(f);
        return QString();
    };
    // The short name fills five places with underscores (GT___, TEL__, BMBT_); then come part
    // number, coding index, date and time.
    const QString gt = fileOf(QStringLiteral("Quillmar_CodingData_GT___6920758_CI04_20260312_141502"));
    ASSERT_FALSE(gt.isEmpty()) << files.join(QLatin1Char(' ')).toStdString();
    const QStringList lines = fileLines(gt);
    // The expected texts are decoded from the same simulated reply the device sends, so they
    // follow the simulation if its data change.
    const DeviceIdentity id = DecodeIdentity(HexToBytes(GetSimulatedCodingReply(0, 0x3B, 0)));
    // Ten lines, index 0 to 9, come before the first block, so block lines start at index 10.
    // Other tests count on this. The two empty entries at the end are the closing empty line and
    // the rest after the last CRLF.
    const QStringList expected = {
        QStringLiteral("! Quillmar v1.2.3 - Coding Data File"),
        QStringLiteral("! File written ") + generalDateTime(scanNow()),
        QStringLiteral("CodingDataFileFormatVersion : 1.0"),
        QStringLiteral("VehicleVIN : AB12345"),
        QStringLiteral("!"),
        QStringLiteral("! Device: ") + id.ShortName.trimmed() + QStringLiteral(" - ") + id.LongName.trimmed(),
        QStringLiteral("!"),
        QStringLiteral("! Coding Data Follows:"),
        id.ShortName.trimmed() + QStringLiteral(" Adr:3B PN:6920758 HW:") + id.HW + QStringLiteral(" SW:") + id.SW +
            QStringLiteral(" CI:04 DI:") + id.DI + QStringLiteral(" BI:") + id.BI + QStringLiteral(" MadeOn:") +
            id.Week + QLatin1Char('/') + id.Year + QStringLiteral(" MadeBy:") + getSupplierName(id.Supplier),
        QStringLiteral("ID : ") + BytesToHex(id.RawData),
        QStringLiteral("00 : 00 00 FA FA 00 00 00 00 00 00 00 00 02 01"),
        QString(),
        QString(),
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(id.CN.isEmpty() && id.MI.isEmpty()) << "the identity line above has neither CN nor MI";

    const QStringList tel = fileLines(fileOf(QStringLiteral("Quillmar_CodingData_TEL__")));
    // Ten leading lines, blocks 00 to 05 at index 10 to 15, and the empty line at 16 make at least
    // 17.
    ASSERT_GE(tel.size(), 17);
    EXPECT_TRUE(tel[10].startsWith(QStringLiteral("00 : 00 08 21 05")));
    EXPECT_EQ(tel[15], QStringLiteral("05 : 05 31 38 30 30 32 32 37 33 36 33 38 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(tel[16], QString());
    for (const char* prefix : {"Quillmar_CodingData_RAD__", "Quillmar_CodingData_BMBT_"})
        EXPECT_EQ(fileLines(fileOf(QString::fromLatin1(prefix))).value(10),
                  QStringLiteral("! No coding data was read from device"))
            << prefix;
    // The telephone's 0xB2 and the control panel's 0xFF end their reading as normal ends: no warning.
    EXPECT_TRUE(log.lines.filter(QStringLiteral("WARNING")).isEmpty());

    // These three addresses are passed over in all mode; CancelledPickerAndSkippedAddresses checks
    // the same for a single choice.
    for (const quint8 skipped : {0x3F, 0xBF, 0xFF})
        for (const BusRequest& r : link.requests) EXPECT_NE(r.receiver, skipped);
    EXPECT_EQ(progress.values.first(), 0);
    // The first value is the 0 set at the start, so index 128 belongs to address 127, and 127 of
    // 254 is 50 percent.
    EXPECT_EQ(progress.values.value(128), 50) << "address 127 of 254";
    EXPECT_EQ(progress.values.back(), 100);
    EXPECT_EQ(progress.closes, 1);
    EXPECT_EQ(progress.captions, QStringList{kSaveCaption});
    // The job must let go of the bus when it ends, or the next one would find it held.
    EXPECT_FALSE(link.busJobRunning());
}

TEST_F(SaveCodingData, TheNavigationComputerQuestion) {
    link.simulating = true;
    // 127 is 0x7F, the address that brings up the question.
    host.deviceAnswer = QStringLiteral("127");
    host.savePathAnswer = chosenFolder.filePath(QStringLiteral("out.txt"));
    // One round for each answer: Cancel ends the job before the progress window opens, No reads
    // 0x7F after all, and Yes reads 0x3B in its place. A read of 0 means that no request may go
    // out.
    struct Case {
        BoxResult answer;
        bool progressShown;
        quint8 read;
    };
    for (const Case& c : {Case{ResultCancel, false, 0}, Case{ResultNo, true, 0x7F}, Case{ResultYes, true, 0x3B}}) {
        dialogs.messages.clear();
        dialogs.answers.enqueue(c.answer);
        // The recorders are shared by the rounds, so each round starts with them empty.
        link.requests.clear();
        progress = RecordingProgress();
        host.saveDialogs.clear();
        SaveRawCodingData(link, progress, kSaveCaption);
        ASSERT_GE(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Save Coding Data"));
        EXPECT_EQ(dialogs.messages[0].text,
                  getDeviceName(0x7F, true, false) +
                      QStringLiteral(" does not show any coding data. The codng data for NAVE is stored in GT.\r\n\r\n"
                                     "Change to GT and read coding data from GT?"));
        EXPECT_EQ(box::buttonsOf(dialogs.messages[0].style), box::YesNoCancel);
        EXPECT_EQ(progress.captions.size(), c.progressShown ? 1 : 0);
        if (!c.read) {
            EXPECT_TRUE(link.requests.empty());
            continue;
        }
        ASSERT_FALSE(link.requests.empty());
        EXPECT_EQ(link.requests.front().receiver, c.read);
    }
    // Yes: the file is named after the GT.
    ASSERT_EQ(host.saveDialogs.size(), 1);
    EXPECT_TRUE(QFileInfo(host.saveDialogs[0].seed)
                    .fileName()
                    .startsWith(QStringLiteral("Quillmar_CodingData_GT___6920758_CI04_")));
}

// Walks through the ways a reading can end. Ten blocks in a row without data, or a refusal, end it
// normally; a device that stays busy or silent cuts it short, which gives a warning but still a
// file.
TEST_F(SaveCodingData, BlockReadingEndsAsTheRepliesSay) {
    // A0 without data bytes is an empty block, not the end of the reading.
    const QByteArray ack = qmtest::replyToTester(0x3B, 0xA0);
    const QByteArray busy = qmtest::replyToTester(0x3B, 0xA1);
    const QByteArray data = qmtest::replyToTester(0x3B, 0xA0, frame("11 22"));
    struct Case {
        const char* name;
        QList<QByteArray> replies;
        QList<int> asked;
        QStringList blockLines;
        bool warned;
    };
    const QString none = QStringLiteral("! No coding data was read from device");
    // Data in block 0, four empty blocks, data in block 5 and ten empty ones make 16 replies, for
    // blocks 0 to 15.
    QList<QByteArray> dataAt0And5 = {data, ack, ack, ack, ack, data};
    for (int i = 0; i < 10; ++i) dataAt0And5.append(ack);
    QList<int> zeroTo15;
    for (int i = 0; i <= 15; ++i) zeroTo15.append(i);
    // Of the twelve acknowledgements ten are used, for blocks 0 to 9. Data in block 5 starts the
    // count of ten again, so the reading goes on to 15; empty blocks before the last data are
    // written as empty lines and those after it are left out. A busy block is asked five times in
    // all, so the data queued behind the fifth busy reply is never fetched. Silence is not asked
    // again.
    const Case cases[] = {
        {"every block acknowledged without data", QList<QByteArray>(12, ack), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {none},
         false},
        {"data in blocks 0 and 5", dataAt0And5, zeroTo15,
         {QStringLiteral("00 : 11 22"), QStringLiteral("01 : "), QStringLiteral("02 : "), QStringLiteral("03 : "),
          QStringLiteral("04 : "), QStringLiteral("05 : 11 22")},
         false},
        {"busy five times at block 1", {data, busy, busy, busy, busy, busy, data}, {0, 1, 1, 1, 1, 1},
         {QStringLiteral("00 : 11 22")}, true},
        {"busy, then data", {busy, data, qmtest::replyToTester(0x3B, 0xB2, frame("01 03"))}, {0, 0, 1},
         {QStringLiteral("00 : 11 22")}, false},
        {"no reply at block 1", {data}, {0, 1}, {QStringLiteral("00 : 11 22")}, true},
        {"rejected at once", {qmtest::replyToTester(0x3B, 0xA2)}, {0}, {none}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.requests.clear();
        link.waits.clear();
        log.lines.clear();
        dialogs.messages.clear();
        oneDevice(0x3B, c.replies);
        // Each case needs a file of its own, because the save adds to an existing file.
        const QString path = chosenFolder.filePath(QStringLiteral("case%1.txt").arg(++n));
        host.savePathAnswer = path;
        SaveRawCodingData(link, progress, kSaveCaption);
        EXPECT_EQ(blocksAsked(0x3B), c.asked);
        // Skips the ten leading lines; what is left are the block lines and the two empty entries.
        QStringList lines = fileLines(path).mid(10);
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.mid(0, lines.size() - 2), c.blockLines);
        EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{QString(), QString()})) << "an empty line ends the file";
        const QStringList warnings = log.lines.filter(QStringLiteral("! WARNING: "));
        if (c.warned) {
            // The log line names the device and the block; the box follows the file.
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_TRUE(warnings[0].contains(QStringLiteral("GT"))) << warnings[0].toStdString();
            // In both warned cases block 0 was read and block 1 was not.
            EXPECT_TRUE(warnings[0].contains(QStringLiteral(" 1"))) << warnings[0].toStdString();
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_EQ(box::iconOf(dialogs.messages[0].style), box::Exclamation);
        } else {
            EXPECT_TRUE(warnings.isEmpty());
            EXPECT_TRUE(dialogs.messages.isEmpty());
        }
    }
}

TEST_F(SaveCodingData, TheSingleDeviceFileAndItsDialog) {
    // FF in answer to block 1 ends the reading normally, so the file holds block 0 alone.
    oneDevice(0x3B, {qmtest::replyToTester(0x3B, 0xA0, frame("01")), qmtest::replyToTester(0x3B, 0xFF)});
    const QString path = chosenFolder.filePath(QStringLiteral("gt.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content\r\n");
    }
    host.savePathAnswer = path;
    // The menu caption comes with its ampersand and ellipsis; the progress window has to show it
    // without either.
    SaveRawCodingData(link, progress, QStringLiteral("Save raw &coding data") + QChar(0x2026));
    ASSERT_EQ(host.saveDialogs.size(), 1);
    // Proposed in the data folder, not wherever the program was started from.
    EXPECT_EQ(host.saveDialogs[0].seed,
              dataPath(QStringLiteral("Quillmar_CodingData_GT___6920758_CI04_20260312_141502.txt")));
    EXPECT_EQ(host.saveDialogs[0].filter, QStringLiteral("Text Files|*.txt"));
    EXPECT_EQ(host.saveDialogs[0].filterIndex, 2);
    EXPECT_EQ(host.saveDialogs[0].title, QStringLiteral("Save coding data file"));
    EXPECT_FALSE(host.saveDialogs[0].askOverwrite) << "no replace? question for a file that is added to";
    const QStringList lines = fileLines(path);
    EXPECT_EQ(lines.value(0), QStringLiteral("old content")) << "an existing file is added to";
    EXPECT_EQ(lines.value(1), QStringLiteral("! Quillmar v1.2.3 - Coding Data File"));
    // One line further down than in a new file, since the old line comes first.
    EXPECT_EQ(lines.value(11), QStringLiteral("00 : 01"));
    EXPECT_EQ(progress.captions, QStringList{QStringLiteral("Save raw coding data")});
    EXPECT_TRUE(progress.labels.contains(T(3042).replace(QStringLiteral("%%device"), QStringLiteral("GT"))));
    EXPECT_EQ(progress.values.back(), 100);
    EXPECT_EQ(progress.closes, 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // The data folder is just the proposal; the file went where the dialog's answer pointed.
    EXPECT_TRUE(dataFiles().isEmpty());

    // A cancelled save dialog writes nothing and closes the progress window.
    oneDevice(0x3B, {qmtest::replyToTester(0x3B, 0xFF)});
    // An empty path is the cancelled dialog.
    host.savePathAnswer.clear();
    progress = RecordingProgress();
    SaveRawCodingData(link, progress, kSaveCaption);
    // The one file is gt.txt from the first save.
    EXPECT_EQ(QDir(chosenFolder.path()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(progress.closes, 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(SaveCodingData, CancelledPickerAndSkippedAddresses) {
    // An empty answer is the cancelled picker. The job then ends before it opens a window or uses
    // the bus.
    host.deviceAnswer.clear();
    SaveRawCodingData(link, progress, kSaveCaption);
    EXPECT_TRUE(progress.captions.isEmpty()) << "no progress window";
    EXPECT_TRUE(link.requests.empty());

    // 0x3F, 0xBF and 0xFF in decimal. For a single choice the progress window does open and runs
    // to 100, but no request goes out and no file is offered.
    for (const char* device : {"63", "191", "255"}) {
        host.deviceAnswer = QString::fromLatin1(device);
        progress = RecordingProgress();
        SaveRawCodingData(link, progress, kSaveCaption);
        EXPECT_EQ(progress.captions.size(), 1) << device;
        EXPECT_EQ(progress.values.back(), 100) << device;
        EXPECT_EQ(progress.closes, 1) << device;
    }
    EXPECT_TRUE(link.requests.empty());
    EXPECT_TRUE(host.saveDialogs.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(SaveCodingData, CancelInTheProgressWindowWritesNothingForTheDevice) {
    // Presses Cancel in the middle of the reading by hiding the progress window as block 2 is
    // asked for. The request is still answered, so the job has to notice the cancel by itself
    // afterwards.
    class CancelOnBlock : public RecordingRequester {
    public:
        QByteArray request(const BusRequest& r) override {
            // The size is tested first, because the identity request has no second byte.
            if (r.data.size() == 4 && r.data[1] == '\x02') progress->shown = false;  // Cancel pressed
            return RecordingRequester::request(r);
        }
        RecordingProgress* progress = nullptr;
    } cancelling;
    cancelling.progress = &progress;
    cancelling.simulating = true;
    host.deviceAnswer = QStringLiteral("200");  // the telephone: blocks with data
    host.savePathAnswer = chosenFolder.filePath(QStringLiteral("tel.txt"));
    SaveRawCodingData(cancelling, progress, kSaveCaption);
    // Blocks 0 and 1 had been read by then; a cancelled reading is dropped whole and not offered
    // as a shorter file.
    EXPECT_TRUE(host.saveDialogs.isEmpty());
    EXPECT_FALSE(QFile::exists(host.savePathAnswer));
    EXPECT_EQ(cancelling.waits.back(), 100);
}

TEST_F(SaveCodingData, ErrorsEndTheJobInTheBox) {
    // One device without identity.
    host.deviceAnswer = QStringLiteral("104");
    link.answerWithSimulatedReply = false;
    SaveRawCodingData(link, progress, QStringLiteral("&Save raw coding data"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    // Only the part before the TAB is compared; the technical part behind it is checked in the
    // log.
    EXPECT_EQ(dialogs.messages[0].text.section(QLatin1Char('\t'), 0, 0),
              QStringLiteral("RAD: ") + T(10001) + QStringLiteral("\r\n\r\n") + T(10001, 2));
    // The bus part after the TAB goes to the log with the error.
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ERROR: ibus Msg = [RAD 0x68]"))) << log.lines.join(QLatin1Char('\n')).toStdString();
    // The ampersand of the menu caption is gone from the title.
    EXPECT_TRUE(dialogs.messages[0].title.startsWith(QStringLiteral("Save raw coding data")));
    EXPECT_TRUE(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("SaveRawCodingData")));
    EXPECT_EQ(progress.closes, 1);

    // A file that cannot be created: the job's box names the device and the latest status.
    dialogs.messages.clear();
    progress = RecordingProgress();
    // B0 ends the reading at block 1 and is the last status received, so the error line names it
    // although the failure lies in the file.
    oneDevice(0x3B, {qmtest::replyToTester(0x3B, 0xA0, frame("01")), qmtest::replyToTester(0x3B, 0xB0)});
    // The folder does not exist, so the file cannot be created.
    host.savePathAnswer = chosenFolder.filePath(QStringLiteral("missing/folder/x.txt"));
    SaveRawCodingData(link, progress, kSaveCaption);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ERROR: ibus Msg = [GT 0x3B ") + getDiagCommandName(0xB0) +
                                   QLatin1Char(']')))
        << log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(progress.closes, 1);
    EXPECT_FALSE(link.busJobRunning());
}

// Every box that ends the job, error or warning, opens after its progress window has gone.
TEST_F(SaveCodingData, TheProgressWindowHasGoneWhenTheJobsBoxOpens) {
    QList<bool> progressAtBox;
    // Notes at the moment a box opens whether the progress window is still shown; afterwards it
    // would be closed either way.
    dialogs.onMessage = [&](const RecordingDialogs::Message&) { progressAtBox.append(progress.shown); };
    // Two errors and a warning: no identity, a file that cannot be created, and a device that goes
    // silent after block 0, whose file is still written.
    const struct Case {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"no identity",
         [this] {
             host.deviceAnswer = QStringLiteral("104");
             link.answerWithSimulatedReply = false;
         }},
        {"a file that cannot be made",
         [this] {
             oneDevice(0x3B, {qmtest::replyToTester(0x3B, 0xA0, frame("01")), qmtest::replyToTester(0x3B, 0xFF)});
             host.savePathAnswer = chosenFolder.filePath(QStringLiteral("missing/folder/x.txt"));
         }},
        {"one device falling silent",
         [this] {
             oneDevice(0x3B, {qmtest::replyToTester(0x3B, 0xA0, frame("01"))});
             host.savePathAnswer = chosenFolder.filePath(QStringLiteral("gt.txt"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        progressAtBox.clear();
        progress = RecordingProgress();
        // The first case queues no replies of its own, so the queue is emptied here.
        link.replies.clear();
        c.arrange();
        SaveRawCodingData(link, progress, kSaveCaption);
        ASSERT_EQ(progressAtBox.size(), 1);
        EXPECT_FALSE(progressAtBox[0]);
        EXPECT_EQ(progress.closes, 1);
    }
}

TEST_F(SaveCodingData, DeviceTextsNeverChooseThePath) {
    DeviceIdentity id;
    id.Address = 0x3B;
    id.PartNumber = QStringLiteral("../../etc/x");
    id.CI = QStringLiteral(":\x01/");
    const QString name = codingDataFileName(id, QDateTime(QDate(2026, 3, 12), QTime(14, 15, 2)));
    // Each character that is unfit for a name becomes one underscore: ../../etc/x turns into
    // ______etc_x, behind the three that fill up GT. The three characters of CI become three
    // underscores in the same way.
    EXPECT_EQ(name, QStringLiteral("Quillmar_CodingData_GT_________etc_x_CI____20260312_141502.txt"));
    const QString path = pathInFolder(dataFolder.path(), name);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dataFolder.path()).absolutePath());
    // A name that would leave the folder gives an empty path instead of a path outside it.
    EXPECT_TRUE(pathInFolder(dataFolder.path(), QStringLiteral("../x.txt")).isEmpty());
    // A part number of 500 digits must not make the name too long for a file system.
    id.PartNumber = QString(500, QLatin1Char('7'));
    EXPECT_LT(codingDataFileName(id, QDateTime::currentDateTime()).size(), 120) << "bounded";

    // In all mode such a device's file still lands in the data folder, its lines unforged.
    link.answerWithSimulatedReply = false;
    host.deviceAnswer = QStringLiteral("All");
    QByteArray identity = HexToBytes(GetSimulatedCodingReply(0, 0x3B, 0));
    // The first three characters of the part number are overwritten, so 6920758 becomes ../0758.
    identity.replace(4, 3, QByteArray("../"));
    // The last byte is the XOR of all bytes before it and has to be worked out again after the
    // change.
    identity[identity.size() - 1] = char(calcXorChecksum(identity.left(identity.size() - 1)));
    // Only 0x3B answers: its identity to the single byte 00 and FF to anything else, so the
    // reading ends at block 0 without data.
    class OnlyGt : public RecordingRequester {
    public:
        QByteArray request(const BusRequest& r) override {
            requests.push_back(r);
            if (r.receiver != 0x3B) return {};
            if (r.data == QByteArray(1, '\0')) return reply;
            return HexToBytes(QStringLiteral("3B 03 3F FF 3B"));
        }
        QByteArray reply;
    } onlyGt;
    onlyGt.reply = identity;
    SaveRawCodingData(onlyGt, progress, kSaveCaption);
    const QStringList files = dataFiles();
    ASSERT_EQ(files.size(), 1);
    // The name shows ___0758 behind GT___, with the three foreign characters replaced.
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("Quillmar_CodingData_GT______0758_CI04_"))) << files[0].toStdString();
}

TEST_F(SaveCodingData, AllModeWarnsOnceAtTheEndAboutTruncatedDevices) {
    // The GT answers its identity and block 0, then falls silent; the telephone stays busy at block 0.
    class Truncating : public RecordingRequester {
    public:
        QByteArray request(const BusRequest& r) override {
            requests.push_back(r);
            const bool identity = r.data == QByteArray(1, '\0');
            if (r.receiver == 0x3B) {
                // The identity request is handled first, because it has no data[1] for the next
                // line to read.
                if (identity) return SetNewTxAdr(HexToBytes(GetSimulatedCodingReply(0, 0x3B, 0)), 0x3B);
                return r.data[1] == '\0' ? qmtest::replyToTester(0x3B, 0xA0, frame("01 02")) : QByteArray();
            }
            if (r.receiver == 0xC8)
                return identity ? HexToBytes(GetSimulatedCodingReply(0, 0xC8, 0)) : qmtest::replyToTester(0xC8, 0xA1);
            return {};
        }
    } link2;
    host.deviceAnswer = QStringLiteral("All");
    SaveRawCodingData(link2, progress, kSaveCaption);
    EXPECT_EQ(dataFiles().size(), 2) << "truncated files are still written";
    const QStringList warnings = log.lines.filter(QStringLiteral("! WARNING: "));
    // The log lines come in address order, 0x3B before 0xC8. Each names the block the reading
    // stopped at: 1 for the GT, which had answered block 0, and 0 for the telephone.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("GT")) && warnings[0].contains(QStringLiteral(" 1")));
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("TEL")) && warnings[1].contains(QStringLiteral(" 0")));
    ASSERT_EQ(dialogs.messages.size(), 1) << "one box at the end";
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(T(3045)));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("GT")));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("TEL")));
}

TEST_F(SaveCodingData, AFileThatCannotBeWrittenIsOneErrorAndNeverSaved) {
    // The device for a full disk: opening and buffered writes succeed, the lines never reach it.
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable()) GTEST_SKIP() << "no /dev/full here";
    DeviceIdentity id = DecodeIdentity(HexToBytes(GetSimulatedCodingReply(0, 0x3B, 0)));
    // With and without blocks, so the failure has to surface for a file of leading lines alone
    // too.
    for (const CodingBlocks& blocks : {CodingBlocks(), CodingBlocks{frame("01 02")}}) {
        try {
            WriteCodingDataFile(QStringLiteral("/dev/full"), QString(), id, blocks);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << "the writer reported success for lines that were not written";
        } catch (const QmError& e) {
            EXPECT_EQ(e.number(), 75);
        }
    }

    // The job shows the file error once and nothing after it.
    oneDevice(0x3B, {qmtest::replyToTester(0x3B, 0xA0, frame("01")), qmtest::replyToTester(0x3B, 0xFF)});
    host.savePathAnswer = QStringLiteral("/dev/full");
    SaveRawCodingData(link, progress, kSaveCaption);
    // A single box also means that the failed write brought no second message on the way out.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("/dev/full")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(progress.closes, 1);
    EXPECT_FALSE(link.busJobRunning());
}

TEST_F(SaveCodingData, InSimulationTheDevicesAnswerAsInTheCodingWindows) {
    SimulatedLink simulated;
    // The vehicle text is read from the simulated car's own panel, so the file's VIN can be
    // compared with simulatedVin().
    host.panel4Source = [&simulated] { return simulated.shell.panelText(panel::Vehicle); };
    app::BusProtocol = app::ProtocolAuto;
    // The light module of the simulated car: its identity and its block 0, as the light-module window reads them.
    host.deviceAnswer = QString::number(0xD0);
    const QString path = chosenFolder.filePath(QStringLiteral("lcm.txt"));
    host.savePathAnswer = path;
    SaveRawCodingData(simulated.engine(), progress, kSaveCaption);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.value(0).text.toStdString();
    const QStringList lines = fileLines(path);
    EXPECT_EQ(lines.value(3), QStringLiteral("VehicleVIN : ") + simulatedVin()) << "the car's one VIN";
    // Asked of the same engine again, so the ID line is held against what the simulated car
    // answers and not against a fixed text.
    EXPECT_EQ(lines.value(9), QStringLiteral("ID : ") + BytesToHex(getIdentity(simulated.engine(), 0xD0).RawData));
    EXPECT_TRUE(lines.value(10).startsWith(QStringLiteral("00 : 00 1F 10 08 00 00 08 74"))) << lines.join(u'|').toStdString();

    // A device the simulated car does not have: no word of cables and COM ports.
    dialogs.messages.clear();
    // No device answers at 0x24. In simulation the box must give text 10030 and leave out the
    // second part of 10001, which the unanswered radio got above.
    host.deviceAnswer = QString::number(0x24);
    SaveRawCodingData(simulated.engine(), progress, kSaveCaption);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(T(10030))) << dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(dialogs.messages[0].text.contains(LoadResString(10001, 2)));
}

// A device's file is extended without a question; a disk that fills at the first byte, within the earlier lines
// (they are copied first) or within the new ones leaves the earlier file byte for byte as it was, and a new file
// not there; the one box names the file and says what became of it.
TEST_F(SaveCodingData, AFailedSaveKeepsAnExtendedFileWhole) {
    const QString path = chosenFolder.filePath(QStringLiteral("gt.txt"));
    // 48 bytes, which the room values below depend on.
    const QByteArray earlier("! an earlier save of this device\r\n00 : 01 02\r\n\r\n");
    for (const bool existed : {false, true}) {
        // With an earlier file, 0 fails at the first byte, 20 within the 48 copied bytes, and 48 +
        // 40 = 88 within the new lines. Without one, 20 and 88 both end inside the new lines.
        for (const qint64 room : {qint64(0), qint64(20), qint64(earlier.size() + 40)}) {
            SCOPED_TRACE(testing::Message() << "existed " << existed << ", room " << room);
            QFile::remove(path);
            if (existed) qmtest::writeFileBytes(path, earlier);
            dialogs.messages.clear();
            oneDevice(0x3B, {qmtest::replyToTester(0x3B, 0xA0, frame("01")), qmtest::replyToTester(0x3B, 0xFF)});
            host.savePathAnswer = path;
            {
                // Limited to the save, so that the files are read back without the full disk in
                // place.
                const qmtest::FullDisk disk(room);
                SaveRawCodingData(link, progress, kSaveCaption);
            }
            ASSERT_EQ(dialogs.messages.size(), 1);
            // Text 3110 is for an earlier file that was kept, 3111 for a new file that was not
            // made.
            EXPECT_TRUE(dialogs.messages[0].text.contains(
                T(existed ? 3110 : 3111).replace(QStringLiteral("%%"), QDir::toNativeSeparators(path))))
                << dialogs.messages[0].text;
            if (existed) {
                EXPECT_EQ(qmtest::readFileBytes(path), earlier);
            } else {
                EXPECT_FALSE(QFile::exists(path));
            }
            // Hidden files are listed too, so a partly written helper file left behind would show.
            EXPECT_EQ(QDir(chosenFolder.path()).entryList(QDir::Files | QDir::Hidden),
                      existed ? QStringList{QStringLiteral("gt.txt")} : QStringList{});
        }
    }
    // With room, the same save extends the earlier file.
    oneDevice(0x3B, {qmtest::replyToTester(0x3B, 0xA0, frame("01")), qmtest::replyToTester(0x3B, 0xFF)});
    // The last round had an earlier file and left it whole, and the path is still set, so this
    // save extends that same file.
    SaveRawCodingData(link, progress, kSaveCaption);
    const QByteArray whole = qmtest::readFileBytes(path);
    // The new save starts right behind the last earlier byte.
    EXPECT_TRUE(whole.startsWith(earlier + "! Quillmar v1.2.3 - Coding Data File\r\n")) << whole.left(120).toStdString();
    EXPECT_TRUE(whole.endsWith("00 : 01\r\n\r\n"));
}
