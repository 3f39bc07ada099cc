// The Scan window: opening it for a scan, Re-Scan, the text viewer, Save and its file, and what happens when a
// scan is started, viewed over or closed while one runs.
#include "ScanWindowFixture.h"

#include "bus/DeviceNames.h"
#include "bus/NumberFormat.h"
#include "diagnostics/ScanSimulation.h"
#include "diagnostics/ScanWindow.h"
#include "frame/core/ByteText.h"
#include "frame/core/Paths.h"
#include "frame/widgets/Twips.h"
#include "support/FileBytes.h"
#include "support/FullDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

using namespace qm;
using namespace qmtest;

namespace {

// A menu caption with its access-key mark and ellipsis (U+2026). The window title is expected
// without either.
const QString kSingle = QStringLiteral("&Single Module") + QChar(0x2026);

class ScanWindowTest : public ScanWindowBench {
protected:
    // The handlers capture locals of the test body by reference. Those are gone once the body
    // returns, while the windows are unloaded only later in the fixture's destructor, so the
    // handler is taken out first.
    void TearDown() override { link.onRequest = {}; }
    static ScanWindow* window() { return ScanWindow::loaded(); }
    // An identity request is one whose data is exactly one zero byte. Other requests of a scan are
    // left out, which makes the result the number of devices asked.
    int identityRequests() const {
        int n = 0;
        for (const BusRequest& r : link.requests) n += r.data == QByteArray(1, '\0') ? 1 : 0;
        return n;
    }
    // A file that cannot be opened gives the same empty result as an empty file. Where absence
    // matters, a test asks QFile::exists as well.
    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A new folder for each test, removed with its contents when the fixture goes.
    QTemporaryDir dir;
};

}  // namespace

// The scan has finished by the time LoadAndrunScan returns, so the report, the buttons and the
// progress window can be checked straight away.
TEST_F(ScanWindowTest, ASingleModuleScanAndItsReScan) {
    LoadAndrunScan(qmScanSingle, QStringLiteral("208"), kSingle);
    ScanWindow* w = window();
    ASSERT_NE(w, nullptr);
    // The Tag holds the kind of scan and the device, "0,208". Re-Scan takes the device from there,
    // as the second half of this test shows.
    EXPECT_EQ(w->Tag, QStringLiteral("0,208"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Single Module"));
    // The frame's text gets its caption at the moment the language texts are loaded. That happened
    // before this scan's title was set, so "Scan" stands here, and only a fresh load at the end
    // brings in "Single Module".
    EXPECT_EQ(w->Frame1->title(), T(1200).replace(QStringLiteral("%%"), QStringLiteral("Scan")))
        << "the texts were loaded under the design caption";
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->Text1->toPlainText().startsWith(T(1209).replace(QStringLiteral("%%"), QStringLiteral("Single Module"))));
    EXPECT_TRUE(w->Text1->toPlainText().contains(getDeviceName(0xD0, false, false)));
    for (const QPushButton* b : {w->Cmd_Save, w->Cmd_ReScan, w->Cmd_Close}) EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(ProgressBarWindow::isShown());

    // Cleared so that the count and the first request below belong to the Re-Scan alone.
    link.requests.clear();
    w->Cmd_ReScan_Click();
    // ASSERT stops the test here if nothing was sent, because front() needs an element.
    ASSERT_EQ(identityRequests(), 1);
    EXPECT_EQ(link.requests.front().receiver, 0xD0) << "the device stays in the Tag";

    // After a language change the frame caption carries the scan's caption.
    w->loadLngResource(QStringLiteral("EN"));
    EXPECT_EQ(w->Frame1->title(), T(1200).replace(QStringLiteral("%%"), QStringLiteral("Single Module")));
}

TEST_F(ScanWindowTest, TextViewerEntries) {
    ViewAsciiText(QStringLiteral("&Navigation Status") + QChar(0x2026), QStringLiteral("line 1\r\nline 2"));
    ScanWindow* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Navigation Status"));
    EXPECT_EQ(w->Frame1->title(), QStringLiteral("Navigation Status"));
    EXPECT_EQ(w->Tag, QStringLiteral("5"));
    EXPECT_TRUE(w->Cmd_ReScan->isHidden());
    EXPECT_FALSE(w->Cmd_Save->isHidden());
    // QPlainTextEdit returns its lines separated by a single LF, whatever line ends the text came
    // with.
    EXPECT_EQ(w->Text1->toPlainText(), QStringLiteral("line 1\nline 2"));
    // With Re-Scan hidden, Save sits directly left of Close.
    EXPECT_EQ(w->Cmd_Save->x() + w->Cmd_Save->width() + twipsToPixelsX(240), w->Cmd_Close->x());
    EXPECT_EQ(w->Cmd_Save->y(), w->Cmd_Close->y());
    // The smallest window still holds all three buttons, Re-Scan counted while hidden.
    EXPECT_EQ(w->minimumSize(), w->minimumScanSize());
    // Three buttons need four gaps: one before, two between and one after them. Twips are turned
    // into pixels before multiplying, so that rounding matches what is laid out button by button.
    EXPECT_EQ(w->minimumScanSize().width(), 3 * twipsToPixelsX(1335) + 4 * twipsToPixelsX(240));

    const QString path = dir.filePath(QStringLiteral("Readme.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 0xE9 is é in Latin-1, and followed by "t" it is not valid UTF-8. The expected text therefore
    // holds only if the file is read as Latin-1.
    f.write("Read me\r\n\xE9t\xE9\r\n");
    // Closing flushes the bytes to disk before the viewer opens the file by its path.
    f.close();
    ViewTextFile(QStringLiteral("Readme"), path);
    EXPECT_EQ(w->Frame1->title(), path);
    EXPECT_TRUE(w->Cmd_Save->isHidden());
    EXPECT_EQ(w->Text1->toPlainText(), QStringLiteral("Read me\n\u00E9t\u00E9\n"));
    // A text's long lines wrap at the window's width; a report keeps its columns on their lines.
    EXPECT_EQ(w->Text1->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    // A later scan in the same window has its Save and Re-Scan back.
    LoadAndrunScan(qmScanSingle, QStringLiteral("208"), kSingle);
    EXPECT_FALSE(w->Cmd_Save->isHidden());
    EXPECT_FALSE(w->Cmd_ReScan->isHidden());
    EXPECT_EQ(w->Text1->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(ScanWindowTest, AMissingFileReachesTheCallerAndShowsNothing) {
    try {
        ViewTextFile(QStringLiteral("Readme"), dir.filePath(QStringLiteral("missing.txt")));
        // Reached only if nothing was thrown; FAIL then leaves the test.
        FAIL() << "no error";
    } catch (const QmError& e) {
        EXPECT_EQ(e.number(), err::FileNotFound);
        EXPECT_TRUE(e.source().startsWith(QStringLiteral("ViewTextFile.")));
    }
    // Either outcome will do: no window was made, or there is one that was not shown.
    EXPECT_TRUE(window() == nullptr || !window()->isVisible());
}

TEST_F(ScanWindowTest, SaveWritesTheHeaderAndTheTextAndAsksBeforeUsingAFile) {
    // The text carries a TAB, a CR LF, a vertical tab and an é, and has no line end of its own. In
    // the file the first two stay, the vertical tab becomes a blank, é is the single byte 0xE9,
    // and a closing CR LF is added.
    ViewAsciiText(QStringLiteral("Status"), QStringLiteral("DME\tok\r\nforged\x0Bline \u00E9"));
    ScanWindow* w = window();
    const QString path = dir.filePath(QStringLiteral("scan.txt"));
    host.savePathAnswer = path;
    w->Cmd_Save_Click();
    ASSERT_EQ(host.saveDialogs.size(), 1);
    // Proposed in the data folder, not wherever the program was started from.
    EXPECT_EQ(host.saveDialogs[0].seed, qm::dataPath(QStringLiteral("Quillmar_Scan_20120915_143005.txt")));
    EXPECT_EQ(host.saveDialogs[0].title, T(1229).replace(QStringLiteral("%%"), QStringLiteral("Status")));
    EXPECT_EQ(host.saveDialogs[0].filter, T(1230));
    EXPECT_EQ(host.saveDialogs[0].filterIndex, 2);
    EXPECT_FALSE(host.saveDialogs[0].askOverwrite) << "the window asks itself";
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "a new file needs no question";

    // The time comes from the fixed scan clock, so the whole file can be compared byte for byte.
    const QByteArray one = "Quillmar v1.2.3 - Scan Results\r\nFile written " +
                           generalDateTime(QDateTime(QDate(2012, 9, 15), QTime(14, 30, 5))).toLatin1() +
                           "\r\n\r\nDME\tok\r\nforged line \xE9\r\n";
    EXPECT_EQ(fileBytes(path), one) << "a control character from the text never starts a line";

    // The answer is queued before the click because the question is asked and answered within it.
    dialogs.answers.enqueue(ResultNo);
    w->Cmd_Save_Click();
    EXPECT_EQ(fileBytes(path), one + one) << "No appends a second header and copy";
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].style, box::YesNoCancel | box::Exclamation);
    EXPECT_EQ(dialogs.messages[0].title, T(1205) + QStringLiteral("\r\n"));

    // Cancel must leave both copies as they are.
    dialogs.answers.enqueue(ResultCancel);
    w->Cmd_Save_Click();
    EXPECT_EQ(fileBytes(path), one + one);

    // Yes replaces the file: two copies shrink to one.
    dialogs.answers.enqueue(ResultYes);
    w->Cmd_Save_Click();
    EXPECT_EQ(fileBytes(path), one);

    // An empty path from the host stands for a cancelled dialog.
    host.savePathAnswer.clear();
    w->Cmd_Save_Click();
    EXPECT_EQ(fileBytes(path), one) << "Cancel in the dialog writes nothing";
}

TEST_F(ScanWindowTest, AFileThatCannotBeWrittenIsReportedAndTheTextStays) {
    // The folder in the path does not exist, so the file cannot be created. The log names the
    // route of the error, handler first.
    ViewAsciiText(QStringLiteral("Status"), QStringLiteral("report"));
    host.savePathAnswer = dir.filePath(QStringLiteral("no-such-folder/scan.txt"));
    window()->Cmd_Save_Click();
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_TRUE(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("Cmd_Save_Click.saveTextFile")));
    EXPECT_EQ(window()->Text1->toPlainText(), QStringLiteral("report"));
}

// A disk full at the header, inside it, or inside the text, for a new file, a replaced one (Yes) and an extended one
// (No): one error box naming the file and saying what became of it; the earlier file keeps every byte, a new one
// is not there; the text stays.
TEST_F(ScanWindowTest, ASaveOnAFullDiskIsOneErrorAndLeavesTheFileAsItWas) {
    const QString text = QStringLiteral("DME\tok\r\nIKE\tok");
    ViewAsciiText(QStringLiteral("Status"), text);
    const QString path = dir.filePath(QStringLiteral("scan.txt"));
    host.savePathAnswer = path;
    // This save runs with no limit on the disk and supplies the bytes and the length that the
    // rounds below measure against.
    window()->Cmd_Save_Click();
    const QByteArray earlier = fileBytes(path);
    const qint64 whole = earlier.size();
    // Twenty bytes must end inside the content. They end after "Quillmar v1.2.3 - Sc", within the
    // first header line, while whole - 5 ends in the last line of the text, just after "IKE".
    ASSERT_GT(whole, 20);
    const struct {
        const char* name;
        bool existed;
        BoxResult answer;  // to "the file exists"
    } saves[] = {{"new file", false, ResultCancel}, {"replaced", true, ResultYes}, {"extended", true, ResultNo}};
    for (const auto& save : saves) {
        for (const qint64 room : {qint64(0), qint64(20), whole - 5}) {
            SCOPED_TRACE(testing::Message() << save.name << ", room " << room);
            // Each round sets up its own starting point, so a file left by the round before cannot
            // affect it.
            QFile::remove(path);
            if (save.existed) writeFileBytes(path, earlier);
            dialogs.messages.clear();
            dialogs.answers.clear();
            log.lines.clear();
            {
                // The limit lasts only for this block. It has to be gone before the file is
                // checked and before the next round writes the earlier bytes.
                const FullDisk disk(room);
                // The order of the answers is the order of the boxes: first the question about the
                // existing file, then the one after the error. A new file brings only the second,
                // so that row's answer is not queued.
                if (save.existed) dialogs.answers.enqueue(save.answer);
                dialogs.answers.enqueue(ResultNo);  // no error report
                window()->Cmd_Save_Click();
            }
            ASSERT_EQ(dialogs.messages.size(), save.existed ? 2 : 1);
            const QString& box = dialogs.messages.last().text;
            EXPECT_TRUE(box.contains(path)) << box;
            EXPECT_TRUE(box.contains(T(save.existed ? 3110 : 3111).replace(QStringLiteral("%%"), path))) << box;
            EXPECT_TRUE(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("Cmd_Save_Click.saveTextFile")));
            if (save.existed) {
                EXPECT_EQ(fileBytes(path), earlier);
            } else {
                EXPECT_FALSE(QFile::exists(path));
            }
            // Hidden files are listed too, so a temporary file left behind by the failed save
            // would show up here.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                      save.existed ? QStringList{QStringLiteral("scan.txt")} : QStringList{});
            EXPECT_EQ(window()->Text1->toPlainText(), QStringLiteral("DME\tok\nIKE\tok"));
        }
    }
}

TEST_F(ScanWindowTest, ASecondScanDuringARunStartsNothing) {
    bool again = true;
    // The handler runs inside a bus request, in the middle of the scan. The flag is cleared before
    // the second scan is tried, so a request made from there could not start a third.
    link.onRequest = [&](const BusRequest&) {
        if (!again) return;
        again = false;
        LoadAndrunScan(qmScanAll, QString(), QStringLiteral("All &Modules"));
    };
    LoadAndrunScan(qmScanSingle, QStringLiteral("208"), kSingle);
    EXPECT_EQ(identityRequests(), 1);
    EXPECT_EQ(window()->Tag, QStringLiteral("0,208"));
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Single Module"));
    EXPECT_EQ(window()->Text1->toPlainText().count(T(1210)), 1) << "no second report woven in";
}

TEST_F(ScanWindowTest, AViewOpenedWhileAClosedWindowsRunStopsGetsAWindowOfItsOwn) {
    // The closed window stays hidden until its run has returned, and then goes: a view shown in it would go too.
    QPointer<ScanWindow> closed;
    link.onRequest = [&](const BusRequest&) {
        if (closed) return;
        // Taken before close(), since afterwards window() may give a different one.
        closed = window();
        closed->close();
        ViewAsciiText(QStringLiteral("Status"), QStringLiteral("status text"));
    };
    LoadAndrunScan(qmScanAudioNav, QString(), QStringLiteral("&Audio and Navigation System"));
    // The run asks no further device after the one during which its window was closed.
    EXPECT_EQ(identityRequests(), 1);
    // The deferred deletion has to be delivered by hand, as the test runs no event loop of its
    // own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->Text1->toPlainText(), QStringLiteral("status text"));
    EXPECT_FALSE(link.busJobRunning());
}

// Unlike the closed window above, this one stays open and is reused. The run must stop without
// adding to the new text, and the buttons and progress window must end as after a finished run.
TEST_F(ScanWindowTest, ATextViewDuringARunTakesTheWindowOver) {
    bool viewed = false;
    link.onRequest = [&](const BusRequest&) {
        if (viewed) return;
        // Set before the view opens, so that the handler acts once only.
        viewed = true;
        ViewAsciiText(QStringLiteral("Status"), QStringLiteral("status text"));
    };
    LoadAndrunScan(qmScanAudioNav, QString(), QStringLiteral("&Audio and Navigation System"));
    EXPECT_EQ(identityRequests(), 1);
    EXPECT_EQ(window()->Text1->toPlainText(), QStringLiteral("status text"));
    EXPECT_EQ(window()->Tag, QStringLiteral("5"));
    EXPECT_TRUE(window()->Cmd_Close->isEnabled());
    EXPECT_FALSE(ProgressBarWindow::isShown());
}

TEST_F(ScanWindowTest, AScanWhileAnotherJobHoldsTheBusIsRefusedInTheReScanBox) {
    ViewAsciiText(QStringLiteral("Status"), QStringLiteral("status text"));
    // Kept in a named variable so that the job lasts to the end of the test; a discarded result
    // would be destroyed at once.
    const BusJob other = link.beginBusJob();
    LoadAndrunScan(qmScanSingle, QStringLiteral("208"), kSingle);
    EXPECT_TRUE(link.requests.empty());
    ASSERT_FALSE(dialogs.messages.isEmpty());
    // The box and the log both name Re-Scan: LoadAndrunScan starts its scan through
    // Cmd_ReScan_Click, so a refusal is reported from there. The viewed text remains and the
    // button can be used again.
    EXPECT_TRUE(dialogs.messages[0].title.startsWith(RemoveMenuControlChars(T(1202)) + QStringLiteral(" - ")));
    EXPECT_TRUE(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("Cmd_ReScan_Click.beginBusJob")));
    EXPECT_EQ(window()->Text1->toPlainText(), QStringLiteral("status text"));
    EXPECT_TRUE(window()->Cmd_ReScan->isEnabled());
}
