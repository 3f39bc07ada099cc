// The log view of the viewer window: a bus log opens as one grid row per record, pages stay within the file,
// and a file that cannot be shown is reported by name.
#include "viewer/ViewerTestSupport.h"

#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "support/EventWait.h"
#include "support/FileBytes.h"
#include "support/Frames.h"
#include "viewer/BusLog.h"
#include "viewer/LogExport.h"
#include "viewer/LogIndex.h"
#include "viewer/LogReaderFixtures.h"
#include "viewer/LogRecordLines.h"
#include "viewer/ViewerServices.h"

#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include <functional>
#include <vector>

using namespace qm;

namespace {

const QString kViewTime = QStringLiteral("2012-09-15 08:04:31.045");
const QColor kDarkGreen(0, 128, 0);
const QColor kDarkRed(128, 0, 0);

class LogViewTest : public qmtest::ViewerTest {
protected:
    QString writeLog(const QString& name, const QStringList& lines) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString& line : lines) file.write(line.toLatin1() + "\r\n");
        return path;
    }

    static QString stamped(const QString& text) { return kViewTime + QStringLiteral(":  ") + text; }

    QString recordAt(FileViewer* v, int row) const { return v->MSFlexGrid1->TextMatrix(row, 0); }

    QTemporaryDir dir_;
};

TEST_F(LogViewTest, SmallLogShowsOneRowPerRecordWithDecodedAndColouredRows) {
    const QString message = stamped(QStringLiteral("50 04 68 32 11 1F"));
    const QString path = writeLog(QStringLiteral("small.log"),
                                  {message, stamped(QStringLiteral("! MFL --> RAD : Volume up")),
                                   stamped(QStringLiteral("hello world")),  // neither comment nor frame: left out
                                   stamped(QStringLiteral("/ warning: bus busy")), QStringLiteral("no time stamp")});
    FileViewer* v = shownLogViewer(path);
    ASSERT_TRUE(v->FileIsIndexed);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    const FlexGrid* grid = v->MSFlexGrid1;

    ASSERT_EQ(grid->Rows(), 1 + 4);
    EXPECT_EQ(v->counters().totalRecords, 4);
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(recordAt(v, row), QString::number(row));
    QStringList cells;
    for (int c = 1; c <= 6; ++c) cells.append(grid->TextMatrix(1, c));
    EXPECT_EQ(cells, qmtest::gridCells(message, MessageRecord));
    EXPECT_EQ(cells[1], QStringLiteral("50 04 68 32 11 1F"));
    EXPECT_FALSE(cells[2].isEmpty());
    EXPECT_FALSE(cells[4].isEmpty());

    EXPECT_EQ(grid->TextMatrix(2, 1), kViewTime);
    EXPECT_EQ(grid->TextMatrix(2, 2), QString());
    EXPECT_EQ(grid->TextMatrix(2, 6), QStringLiteral("! MFL --> RAD : Volume up"));
    EXPECT_EQ(grid->TextMatrix(4, 1), QString());
    EXPECT_EQ(grid->TextMatrix(4, 6), QStringLiteral("no time stamp"));  // its text, not an empty row
    EXPECT_EQ(grid->cellForeColor(4, 6), kDarkGreen);

    EXPECT_EQ(grid->cellForeColor(2, 1), kDarkGreen);
    EXPECT_EQ(grid->cellForeColor(2, 6), kDarkGreen);
    EXPECT_NE(grid->cellForeColor(2, 0), kDarkGreen);
    EXPECT_EQ(grid->cellForeColor(3, 6), kDarkRed);
    EXPECT_NE(grid->cellForeColor(1, 6), kDarkGreen);
    EXPECT_NE(grid->cellForeColor(1, 6), kDarkRed);
    EXPECT_EQ(controlTag(grid), QStringLiteral("1"));
}

TEST_F(LogViewTest, LogsThatMisledTheViewerShowOnlyRealFramesAsDecodedRows) {
    for (const qmtest::LogReaderCase& c : qmtest::logReaderCases()) {
        SCOPED_TRACE(c.name);
        const QString path = qmtest::writeFileBytes(dir_.filePath(QStringLiteral("case.log")), c.log);
        FileViewer* v = shownLogViewer(path);
        const FlexGrid* grid = v->MSFlexGrid1;
        ASSERT_EQ(grid->Rows(), 1 + int(c.recordTypes.size()));
        QList<QByteArray> decoded;
        for (int row = 1; row < grid->Rows(); ++row) {
            SCOPED_TRACE(row);
            const quint8 type = c.recordTypes[size_t(row - 1)];
            EXPECT_TRUE(grid->TextMatrix(row, 1).startsWith(QStringLiteral("2026-03-01 10:20:")));
            // A row with a source name is a decoded frame; every other row shows its text in the last column.
            if (!grid->TextMatrix(row, 3).isEmpty()) {
                decoded << HexToBytes(grid->TextMatrix(row, 2));
            } else {
                EXPECT_FALSE(grid->TextMatrix(row, 6).isEmpty());
            }
            if (type == WarningRecord) {
                EXPECT_EQ(grid->cellForeColor(row, 6), kDarkRed);
            }
        }
        EXPECT_EQ(decoded, c.frames);
        v->close();
    }
}

TEST_F(LogViewTest, DeveloperModeCaptionReportsTheLoad) {
    app::DeveloperMode = true;
    FileViewer* v = makeViewer(qmLogFile, writeLog(QStringLiteral("dev.log"), {stamped(QStringLiteral("! a"))}));
    EXPECT_TRUE(v->windowTitle().startsWith(QStringLiteral("dev.log - 1 msgs  Loaded in "))) << v->windowTitle();
}

TEST_F(LogViewTest, PagingStaysWithinTheFile) {
    constexpr int kRecords = 1000;
    QStringList lines;
    for (int i = 1; i <= kRecords; ++i) lines.append(stamped(QStringLiteral("! comment %1").arg(i)));
    FileViewer* v = shownLogViewer(writeLog(QStringLiteral("long.log"), lines));
    const FlexGrid* grid = v->MSFlexGrid1;
    const qint32 page = v->counters().pageSize;
    ASSERT_GT(page, 1);
    ASSERT_LT(5 * page, kRecords);
    const int lastRow = grid->Rows() - 1;
    EXPECT_EQ(lastRow, 5 * page + 1);

    // Page Up on the first page stays on it.
    v->Form_KeyDown(keys::PageUp, 0);
    EXPECT_EQ(v->counters().currentStart, 1);
    EXPECT_EQ(recordAt(v, grid->TopRow()), QStringLiteral("1"));

    v->Form_KeyDown(keys::PageDown, 0);
    EXPECT_EQ(v->counters().currentStart, 1 + page);
    EXPECT_EQ(recordAt(v, grid->TopRow()), QString::number(1 + page));

    // Ctrl+End and paging past the end both end with the last record loaded.
    v->Form_KeyDown(keys::End, keys::CtrlMask);
    EXPECT_EQ(recordAt(v, grid->Rows() - 1), QString::number(kRecords));
    v->Form_KeyDown(keys::PageDown, 0);
    v->Form_KeyDown(keys::PageDown, 0);
    EXPECT_EQ(recordAt(v, grid->Rows() - 1), QString::number(kRecords));
    EXPECT_EQ(v->loadedRecords().last, kRecords);

    v->SetToHome();
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(recordAt(v, 1), QStringLiteral("1"));
    EXPECT_EQ(v->counters().currentStart, 1);

    // The end is the file's last record, not a page short of it.
    v->SetToEnd();
    EXPECT_EQ(grid->Row(), grid->Rows() - 1);
    EXPECT_EQ(grid->Col(), grid->Cols() - 1);
    EXPECT_EQ(recordAt(v, grid->Row()), QString::number(kRecords));
    EXPECT_EQ(controlTag(grid), QString::number(kRecords));

    v->SetToHere(500);
    EXPECT_EQ(recordAt(v, grid->TopRow()), QStringLiteral("500"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(LogViewTest, FileWithoutRecordsIsReportedByNameAndTheWindowCloses) {
    // Each is a matter of the user's file: a plain box naming it, no error report offered.
    const struct {
        const char* name;
        QString path;
        bool noRecords;  // read, but nothing in it is a record
    } cases[] = {
        {"empty file", writeLog(QStringLiteral("empty.log"), {}), true},
        {"only dropped lines", writeLog(QStringLiteral("odd.log"), {stamped(QStringLiteral("hello world"))}), true},
        {"missing file", dir_.filePath(QStringLiteral("missing.log")), false},
    };
    app::DebugMode = true;  // as in a beta build: the call chain would show in an error box
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        dialogs.answers.clear();
        auto* v = new FileViewer(&host);
        std::unique_ptr<FileViewer> owner(v);
        v->viewerMode = qmLogFile;
        v->CurrentFileName = c.path;
        v->show();
        EXPECT_FALSE(v->Form_Load());
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString& text = dialogs.messages[0].text;
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n\r\n") + c.path)) << text;
        if (c.noRecords) {
            EXPECT_EQ(text, QStringLiteral("The file holds no log records.\r\n\r\n") + c.path);
        }
        EXPECT_EQ(box::buttonsOf(dialogs.messages[0].style), box::OkOnly);
        EXPECT_FALSE(v->FileIsIndexed);
        EXPECT_FALSE(v->isVisible());
    }
}

// A log changed under an open viewer. Each row shown must be a line of the file as it is now, numbered and typed
// as that line.
class ChangedLogTest : public LogViewTest {
protected:
    static QByteArray joined(const QStringList& lines) {
        QByteArray bytes;
        for (const QString& line : lines) bytes += line.toLatin1() + "\r\n";
        return bytes;
    }

    // Frames and comments of several lengths.
    static QByteArray logOf(int records, const QString& comment, const QString& frame, int framesEvery) {
        QStringList lines;
        for (int i = 0; i < records; ++i) lines << stamped(i % framesEvery ? comment.arg(i) : frame);
        return joined(lines);
    }

    static void expectRowsOf(FileViewer* v, const QByteArray& bytes) {
        QStringList records;
        std::vector<quint8> types;
        bool previousIsFrame = false;
        const QList<QByteArray> lines = bytes.split('\n');
        for (const QByteArray& line : lines) {
            const QString text = QString::fromLatin1(line.endsWith('\r') ? line.chopped(1) : line);
            const quint8 type = line.isEmpty() ? quint8(NotARecord) : LogFileRecordType(text);
            // The frame line before a discard warning is discarded data.
            if (previousIsFrame && type == WarningRecord && isDiscardWarning(text)) types.back() = WarningRecord;
            previousIsFrame = type == MessageRecord;
            if (type == NotARecord) continue;
            records << text;
            // A last line without its line end is incomplete: shown as discarded data is.
            const bool unended = &line == &lines.back() && !line.endsWith('\r');
            types.push_back(unended ? quint8(WarningRecord) : type);
        }
        ASSERT_EQ(v->counters().totalRecords, records.size());
        const FlexGrid* grid = v->MSFlexGrid1;
        ASSERT_GT(grid->Rows(), 1);
        for (int row = 1; row < grid->Rows(); ++row) {
            SCOPED_TRACE(row);
            const int n = grid->TextMatrix(row, 0).toInt();
            ASSERT_TRUE(n >= 1 && n <= records.size()) << n;
            const quint8 type = types[size_t(n - 1)];
            QStringList cells;
            for (int c = 1; c <= 6; ++c) cells << grid->TextMatrix(row, c);
            EXPECT_EQ(cells, qmtest::gridCells(records[n - 1], type));
            EXPECT_EQ(grid->cellForeColor(row, 6) == kDarkGreen, type == CommentRecord);
            EXPECT_EQ(grid->cellForeColor(row, 6) == kDarkRed, type == WarningRecord);
        }
    }

    const QByteArray original = logOf(600, QStringLiteral("! comment number %1 of the log"),
                                      QStringLiteral("50 04 68 32 11 1F"), 2);
};

// Cut to a third or replaced by other text: the next read of a page, or of the rows that scrolling brings in,
// tells it once in a plain box and shows the file as it is now, near where the view was.
TEST_F(ChangedLogTest, AChangedLogIsToldOnceAndShownAsItIsNow) {
    const QByteArray replacement = logOf(400, QStringLiteral("! another text, line %1"),
                                         QStringLiteral("3B 05 3F A0 01 02 99"), 3);
    const struct {
        const char* name;
        QByteArray now;
        bool scrolled;  // the rows brought in by scrolling, else a page key
    } cases[] = {
        {"cut to a third, paged", original.left(original.size() / 3), false},
        {"cut to a third, scrolled", original.left(original.size() / 3), true},
        {"replaced by other text, paged", replacement, false},
        {"replaced by other text, scrolled", replacement, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = qmtest::writeFileBytes(dir_.filePath(QStringLiteral("changed.log")), original);
        FileViewer* v = shownLogViewer(path);
        v->SetToHere(500);
        dialogs.messages.clear();

        qmtest::writeFileBytes(path, c.now);
        if (c.scrolled) v->moveLoadedRecords(1);
        else v->Form_KeyDown(keys::PageDown, 0);
        v->Form_KeyDown(keys::PageUp, 0);  // read again: nothing more to tell

        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text, LoadResString(3066).replace(QStringLiteral("%%"), path));
        EXPECT_EQ(dialogs.messages[0].style, box::Exclamation | box::OkOnly);
        EXPECT_TRUE(v->isVisible());
        expectRowsOf(v, c.now);
        v->SetToEnd();
        expectRowsOf(v, c.now);
        v->close();
    }
}

// Lines added at the end are the log being written: nothing to tell, and the records added are reached and shown
// as the lines they are, also where the file's last line was still being written when it was indexed.
TEST_F(ChangedLogTest, LinesAddedAtTheEndAreTakenIn) {
    const QByteArray added =
        joined({stamped(QStringLiteral("! written later")), stamped(QStringLiteral("68 03 18 01 72"))});
    const struct {
        const char* name;
        QByteArray indexed, later;
    } cases[] = {
        {"whole lines", original, added},
        {"the last line finished later", original + added.left(12), added.mid(12)},
        {"the last line end finished later", original + added.chopped(1), "\n"},
        {"a line without a time stamp", original, "hello\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = qmtest::writeFileBytes(dir_.filePath(QStringLiteral("growing.log")), c.indexed);
        FileViewer* v = shownLogViewer(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(c.later);
        file.close();
        v->SetToEnd();
        EXPECT_TRUE(dialogs.messages.isEmpty());
        expectRowsOf(v, c.indexed + c.later);
        EXPECT_EQ(recordAt(v, v->MSFlexGrid1->Row()), QString::number(v->counters().totalRecords));
        // Rows brought in by scrolling come from the grown file as well.
        v->moveLoadedRecords(-1);
        expectRowsOf(v, c.indexed + c.later);
        v->close();
    }
}

// A log copied from the middle of another one, its first line the end of a frame's: opened while that line was
// still being written, then looked at while it held the time stamp's end and the frame's first bytes (no record
// yet), then once whole. Nothing to tell at any look, and the frame is shown as the frame it is.
TEST_F(ChangedLogTest, AFirstLineThatIsForAWhileNoRecordIsShownOnceWritten) {
    const QByteArray log = stamped(QStringLiteral("3B 05 3F A0 01 02 99")).toLatin1().sliced(12) + "\r\n" + original;
    const qsizetype text = log.indexOf(":  ") + 3;
    const QString path = qmtest::writeFileBytes(dir_.filePath(QStringLiteral("copied.log")), log.first(text - 5));
    FileViewer* v = shownLogViewer(path);
    ASSERT_EQ(v->counters().totalRecords, 1);
    for (const qsizetype upTo : {text + 4, log.size()}) {
        SCOPED_TRACE(upTo);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(log.sliced(file.size(), upTo - file.size()));
        file.close();
        v->SetToEnd();
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
    expectRowsOf(v, log);
    v->SetToHome();
    EXPECT_EQ(v->MSFlexGrid1->TextMatrix(1, 2), QStringLiteral("3B 05 3F A0 01 02 99"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The log is written in batches: the viewer may see a frame's line and half of the discard warning after it. Once
// the rest is written, those bytes are one record, shown as the warning it is, not a frame from 0x33 to 0x55.
TEST_F(ChangedLogTest, DiscardedBytesWhoseWarningWasHalfWrittenAreNoFrame) {
    const QByteArray discarded = stamped(QStringLiteral("33 44 55 66 77")).toLatin1() + "\r\n";
    const QByteArray warning = stamped(QStringLiteral("! WARNING: Discarded 5 bytes: [33 44 55 66 77]")).toLatin1();
    const QByteArray indexed = original + discarded + warning.left(warning.size() / 2);
    const QString path = qmtest::writeFileBytes(dir_.filePath(QStringLiteral("discarding.log")), indexed);
    FileViewer* v = shownLogViewer(path);
    const qint32 record = v->counters().totalRecords - 1;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(warning.mid(warning.size() / 2) + "\r\n");
    file.close();

    v->SetToEnd();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    ASSERT_EQ(v->counters().totalRecords, record + 1);
    const FlexGrid* grid = v->MSFlexGrid1;
    const int row = grid->Rows() - 2;
    ASSERT_EQ(recordAt(v, row), QString::number(record));
    QStringList cells;
    for (int c = 1; c <= 6; ++c) cells << grid->TextMatrix(row, c);
    EXPECT_EQ(cells, (QStringList{kViewTime, {}, {}, {}, {}, QStringLiteral("33 44 55 66 77")}));
    EXPECT_EQ(grid->cellForeColor(row, 6), kDarkRed);
    EXPECT_EQ(grid->TextMatrix(row + 1, 6), QString::fromLatin1(warning.mid(kViewTime.size() + 3)));
}

// A log being written, its next line added byte by byte, the window looking at it after each byte as its watcher
// does and its end shown again: the half-written line is no row, whatever message its first bytes would decode
// to. Once the line ends, it is counted, and the end of the log shows its frame.
TEST_F(ChangedLogTest, AHalfWrittenLastLineIsNoRowUntilItEnds) {
    const QString path = qmtest::writeFileBytes(dir_.filePath(QStringLiteral("written.log")), original);
    FileViewer* v = shownLogViewer(path);
    v->SetToEnd();
    const QByteArray line = stamped(QStringLiteral("46 05 FF D5 00 69")).toLatin1() + "\r\n";
    for (qsizetype n = 1; n <= line.size() && !HasFailure(); ++n) {
        SCOPED_TRACE(line.first(n).toStdString());
        qmtest::appendFileBytes(path, line.sliced(n - 1, 1));
        const QByteArray written = qmtest::wholeLines(original + line.first(n));
        v->takeGrownLog();
        expectRowsOf(v, written);
        v->SetToEnd();
        expectRowsOf(v, written);
    }
    const FlexGrid* grid = v->MSFlexGrid1;
    EXPECT_EQ(v->counters().totalRecords, 601);
    EXPECT_EQ(recordAt(v, grid->Rows() - 1), QStringLiteral("601"));
    EXPECT_EQ(grid->TextMatrix(grid->Rows() - 1, 2), QStringLiteral("46 05 FF D5 00 69"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The rows at the end of a log that was read whole while its last line was half written (a finished log may end
// without a line end, so that line was a record), looked at by the watcher with nothing pressed: each row whose
// record changed is drawn again as that record is now, the current cell staying on its row. The line finished, or
// written on and no record until it ends, or a frame whose discard warning came: the frame's row turns into
// discarded data. A finished log that does not grow keeps its last line, cut wherever it is: shown as the
// incomplete text it is, as discarded data is, with no sender, receiver or message its bytes do not hold.
TEST_F(ChangedLogTest, RowsWhoseRecordsChangedAreDrawnAgainWhenTheLogGrows) {
    const QByteArray frame = stamped(QStringLiteral("3B 05 3F A0 01 02 99")).toLatin1();
    const QByteArray discarded = stamped(QStringLiteral("33 44 55 66 77")).toLatin1() + "\r\n";
    const QByteArray warning = stamped(QStringLiteral("! WARNING: Discarded 5 bytes: [33 44 55 66 77]")).toLatin1();
    const qsizetype cut = frame.size() - 5;  // "3B 05 3F A0 01 "
    const qsizetype inStamp = 15;  // "2012-09-15 08:0"
    const struct {
        const char* name;
        QByteArray indexed, later;
        qint32 lastRow;  // the record in the grid's last row, the current one
        QString lastTime, lastText;  // the cut last line of a log opened whole, as its row shows it
    } cases[] = {
        {"the half-written last line finished", original + frame.first(cut), frame.sliced(cut) + "\r\n", 601},
        {"the half-written last line written on", original + frame.first(cut), frame.sliced(cut, 3), 600},
        {"a frame whose discard warning came", original + discarded, warning + "\r\n", 601},
        {"a finished log without its last line end", original + frame, {}, 601, kViewTime,
         QStringLiteral("3B 05 3F A0 01 02 99")},
        {"opened whole, cut inside the frame's bytes", original + frame.first(cut + 1), {}, 601, kViewTime,
         QStringLiteral("3B 05 3F A0 01 0")},
        {"opened whole, cut inside the time stamp", original + frame.first(inStamp), {}, 601, {},
         QStringLiteral("2012-09-15 08:0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = qmtest::writeFileBytes(dir_.filePath(QStringLiteral("growing.log")), c.indexed);
        FileViewer* v = shownLogViewer(path);
        v->SetToEnd();
        const FlexGrid* grid = v->MSFlexGrid1;
        ASSERT_EQ(recordAt(v, grid->Rows() - 1), QStringLiteral("601"));
        if (c.later.isEmpty()) {
            const int last = grid->Rows() - 1;
            QStringList cells;
            for (int col = 1; col <= 6; ++col) cells << grid->TextMatrix(last, col);
            EXPECT_EQ(cells, (QStringList{c.lastTime, {}, {}, {}, {}, c.lastText}));
            EXPECT_EQ(grid->cellForeColor(last, 6), kDarkRed);
        }
        if (!c.later.isEmpty()) qmtest::appendFileBytes(path, c.later);
        v->takeGrownLog();
        expectRowsOf(v, c.later.isEmpty() ? c.indexed : qmtest::wholeLines(c.indexed + c.later));
        EXPECT_EQ(recordAt(v, grid->Rows() - 1), QString::number(c.lastRow));
        EXPECT_EQ(recordAt(v, grid->Row()), QString::number(c.lastRow));
        EXPECT_TRUE(dialogs.messages.isEmpty());
        v->close();
    }
}

// Nothing pressed: the window notices by itself that its log grew, and its status bar counts the records added.
TEST_F(ChangedLogTest, AGrowingLogIsCountedWithoutAKeyPressed) {
    const QString path = qmtest::writeFileBytes(dir_.filePath(QStringLiteral("written.log")), original);
    FileViewer* v = shownLogViewer(path);
    const qint32 before = v->counters().totalRecords;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(joined({stamped(QStringLiteral("! written later")), stamped(QStringLiteral("68 03 18 01 72"))}));
    file.close();
    ASSERT_TRUE(qmtest::waitUntil([&] { return v->counters().totalRecords == before + 2; }, 5000));
    EXPECT_TRUE(v->statusPanelText(2).endsWith(QStringLiteral("/%1").arg(before + 2))) << v->statusPanelText(2);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A log cut to nothing or deleted cannot be shown any more: one plain box naming it and the window closes.
TEST_F(ChangedLogTest, ALogThatCanNoLongerBeShownClosesTheWindow) {
    const struct {
        const char* name;
        std::function<void(const QString&)> change;
        QString reason;
    } cases[] = {
        {"cut to nothing", [](const QString& path) { qmtest::writeFileBytes(path, {}); },
         QStringLiteral("The file holds no log records.")},
        {"deleted", [](const QString& path) { QFile::remove(path); }, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = qmtest::writeFileBytes(dir_.filePath(QStringLiteral("gone.log")), original);
        FileViewer* v = shownLogViewer(path);
        dialogs.messages.clear();
        c.change(path);
        v->Form_KeyDown(keys::PageDown, 0);
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString& text = dialogs.messages[0].text;
        EXPECT_TRUE(text.startsWith(LoadResString(3067).replace(QStringLiteral("%%"), path) +
                                    QStringLiteral("\r\n\r\n")))
            << text;
        EXPECT_TRUE(text.endsWith(c.reason)) << text;
        EXPECT_EQ(dialogs.messages[0].style, box::Exclamation | box::OkOnly);
        EXPECT_FALSE(v->isVisible());
        EXPECT_FALSE(v->FileIsIndexed);
    }
}

// An export that reads the log into its viewer looks at the file first, as a page read does: the count is that of
// the file the viewer then shows.
TEST_F(ChangedLogTest, ACountIntoTheViewerOfAChangedLogCountsTheFileItShows) {
    const QString path = qmtest::writeFileBytes(dir_.filePath(QStringLiteral("count.log")), original);
    FileViewer* v = shownLogViewer(path);
    const QByteArray replacement = logOf(90, QStringLiteral("! text %1"), QStringLiteral("3B 05 3F A0 01 02 99"), 3);
    qmtest::writeFileBytes(path, replacement);
    EXPECT_EQ(readLogFile(nullptr, path, LogReadCount, v), 30);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, LoadResString(3066).replace(QStringLiteral("%%"), path));
    expectRowsOf(v, replacement);
}

// A bus log of several thousand records as logging writes them: frames of a few devices, every seventh from the
// light module, and a comment now and then.
class LogNavigationTest : public LogViewTest {
protected:
    static constexpr int kRecords = 3000;

    void SetUp() override {
        LogViewTest::SetUp();
        const QByteArray others[] = {qmtest::frameOf("50 04 68 32 11"), qmtest::frameOf("80 04 BF 11 01"),
                                     qmtest::frameOf("3B 03 80 01"), qmtest::frameOf("68 03 18 01")};
        const QByteArray light = qmtest::frameOf("D0 07 BF 5B 40 00 04 00");
        QStringList lines;
        for (int n = 1; n <= kRecords; ++n) {
            QString text;
            if (n % 50 == 0) {
                text = QStringLiteral("! comment %1").arg(n);
            } else if (n % 7 == 3) {
                text = BytesToHex(light);
                lightRecords.insert(n);
            } else {
                text = BytesToHex(others[n % 4]);
            }
            lines.append(BusLog::formatLogLine(text));
        }
        path = writeLog(QStringLiteral("bus.log"), lines);
        viewer = shownLogViewer(path);
        ASSERT_TRUE(viewer->FileIsIndexed);
        ASSERT_EQ(viewer->counters().totalRecords, kRecords);
        grid = viewer->MSFlexGrid1;
        grid->setFocus();
        ASSERT_LT(viewer->loadedRecords().last, kRecords);
    }

    // The records in the rows the grid shows, filtered rows left out.
    QList<int> recordsInView() const {
        QList<int> shown;
        for (int r = grid->TopRow(); r < grid->Rows(); ++r) {
            if (grid->RowHeight(r) == 0) continue;
            if (!grid->RowIsVisible(r)) break;
            shown.append(grid->TextMatrix(r, 0).toInt());
        }
        return shown;
    }

    // Steps until the view shows `target` (or gives up), noting every record it showed.
    QSet<int> walk(const std::function<void()>& step, int target, int maxSteps = 3000) {
        QSet<int> seen;
        for (int i = 0; i < maxSteps; ++i) {
            const QList<int> shown = recordsInView();
            for (int n : shown) seen.insert(n);
            if (shown.contains(target)) break;
            step();
        }
        return seen;
    }

    void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &up);
    }

    void wheel(int angle) {
        const QPointF at(grid->viewport()->rect().center());
        QWheelEvent turn(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &turn);
    }

    static QSet<int> range(int first, int last) {
        QSet<int> all;
        for (int n = first; n <= last; ++n) all.insert(n);
        return all;
    }

    QString path;
    QSet<int> lightRecords;
    FileViewer* viewer = nullptr;
    FlexGrid* grid = nullptr;
};

TEST_F(LogNavigationTest, CtrlEndAndCtrlHomeInTheGridReachTheEndsOfTheFile) {
    press(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->TextMatrix(grid->Row(), 0), QString::number(kRecords));
    EXPECT_TRUE(recordsInView().contains(kRecords));
    EXPECT_EQ(viewer->loadedRecords().last, kRecords);

    press(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid->TextMatrix(grid->Row(), 0), QStringLiteral("1"));
    EXPECT_EQ(recordsInView().value(0), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(LogNavigationTest, TheNumberColumnFitsTheWidestLoadedNumberInTheGridsFont) {
    const QHeaderView* numbers = grid->verticalHeader();
    const int margins = 2 * numbers->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, numbers);
    for (const qreal points : {10.0, 16.0}) {
        SCOPED_TRACE(points);
        QFont font = grid->font();
        font.setPointSizeF(points);
        grid->setFont(font);
        for (const qint32 record : {1, 999, kRecords}) {
            SCOPED_TRACE(record);
            viewer->SetToHere(record);
            EXPECT_EQ(numbers->font(), grid->font());
            const QString widest = QString::number(viewer->loadedRecords().last);
            EXPECT_GE(numbers->width(), numbers->fontMetrics().horizontalAdvance(widest) + margins);
        }
    }
}

// The grid holds a few pages of the log, its record bar stands for all of it: the page keys, the wheel and the
// bar's page clicks each way show every record from one end of the log to the other.
TEST_F(LogNavigationTest, KeysWheelAndScrollBarWalkThroughEveryRecord) {
    QScrollBar* bar = grid->recordBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_FALSE(grid->verticalScrollBar()->isVisible());
    const struct {
        const char* name;
        bool fromEnd;
        std::function<void()> step;
    } ways[] = {
        {"Page Down", false, [&] { press(grid, Qt::Key_PageDown); }},
        {"Page Up", true, [&] { press(grid, Qt::Key_PageUp); }},
        {"wheel towards the user", false, [&] { wheel(-360); }},  // three notches at a time
        {"wheel away from the user", true, [&] { wheel(360); }},
        {"record-bar page down", false, [&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }},
        {"record-bar page up", true, [&] { bar->triggerAction(QAbstractSlider::SliderPageStepSub); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        if (way.fromEnd) viewer->SetToEnd();
        else viewer->SetToHome();
        const QSet<int> seen = walk(way.step, way.fromEnd ? 1 : kRecords, 20'000);
        EXPECT_EQ(seen, range(1, kRecords));
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The record bar of a log stands at the current record among all records, whichever way the user moved; its arrows
// go a record on, its page clicks a page, and a drag of its thumb, let go, goes to the record at its place: the
// first, one in the middle, the last.
TEST_F(LogNavigationTest, TheRecordBarStandsAtTheCurrentRecordAndTakesTheUserToItsPlace) {
    QScrollBar* bar = grid->recordBar();
    ASSERT_EQ(bar->minimum(), 1);
    ASSERT_EQ(bar->maximum(), kRecords);
    ASSERT_EQ(bar->pageStep(), viewer->counters().pageSize);
    // A page of the keys and of the bar's clicks: the rows the view holds whole.
    const int page = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
    const auto drag = [&](int place) {
        return [this, bar, place] {
            const int top = grid->TopRow();
            bar->setSliderDown(true);
            bar->setValue(place);
            EXPECT_EQ(grid->TopRow(), top) << "moved while the thumb was held";
            bar->setSliderDown(false);
        };
    };
    const auto trigger = [bar](QAbstractSlider::SliderAction action) {
        return [bar, action] { bar->triggerAction(action); };
    };
    const int middle = kRecords / 2;
    const struct {
        const char* name;
        std::function<void()> move;
        int record;  // the current record after it
    } moves[] = {
        {"Ctrl+End", [&] { press(grid, Qt::Key_End, Qt::ControlModifier); }, kRecords},
        {"Page Up", [&] { press(grid, Qt::Key_PageUp); }, kRecords - page},
        {"Up", [&] { press(grid, Qt::Key_Up); }, kRecords - page - 1},
        {"Ctrl+Home", [&] { press(grid, Qt::Key_Home, Qt::ControlModifier); }, 1},
        {"Down", [&] { press(grid, Qt::Key_Down); }, 2},
        {"Page Down", [&] { press(grid, Qt::Key_PageDown); }, 2 + page},
        {"the bar's arrow down", trigger(QAbstractSlider::SliderSingleStepAdd), 3 + page},
        {"the bar's arrow up", trigger(QAbstractSlider::SliderSingleStepSub), 2 + page},
        {"a click below the thumb", trigger(QAbstractSlider::SliderPageStepAdd), 2 + 2 * page},
        {"a click above the thumb", trigger(QAbstractSlider::SliderPageStepSub), 2 + page},
        {"the thumb let go at the last record", drag(kRecords), kRecords},
        {"the thumb let go in the middle", drag(middle), middle},
        {"the thumb let go at the first record", drag(1), 1},
        {"a click above the thumb at the first record", trigger(QAbstractSlider::SliderPageStepSub), 1},
        {"the thumb let go in the middle again", drag(middle), middle},
        {"the thumb let go at the last record again", drag(kRecords), kRecords},
        {"a click below the thumb at the last record", trigger(QAbstractSlider::SliderPageStepAdd), kRecords},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        m.move();
        EXPECT_EQ(grid->TextMatrix(grid->Row(), 0).toInt(), m.record);
        EXPECT_TRUE(grid->RowIsVisible(grid->Row()));
        EXPECT_EQ(bar->value(), m.record);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// With a filter on, the pages hold the matches alone, a few pages of them loaded. The grid's page keys move the
// current cell a page of matches at each press, the same page either way (the rows the view holds whole), also
// where that page reaches past the loaded rows: those move on first. Only the first and last match stop a page.
TEST_F(LogNavigationTest, PageKeysWithAFilterOnMoveAPageOfMatchesAtEachPress) {
    viewer->AutoFilter(true);
    QList<int> matches = lightRecords.values();
    std::sort(matches.begin(), matches.end());
    viewer->MSFlexGridFilter(3, grid->TextMatrix(matches.first(), 3));  // record n is in row n of the first window
    ASSERT_EQ(viewer->pagedRecords().count(), matches.size());
    ASSERT_LT(viewer->loadedRecords().last, matches.size() / 3);
    grid->setFocus();
    const int page = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
    ASSERT_GE(page, 5);
    const struct {
        Qt::Key key;
        int presses;
    } steps[] = {{Qt::Key_PageDown, 9}, {Qt::Key_PageUp, 4}, {Qt::Key_PageDown, 30}, {Qt::Key_PageUp, 30}};
    int place = 0;  // of the current match among all of them
    int loads = 0;
    for (const auto& step : steps) {
        const int direction = step.key == Qt::Key_PageDown ? 1 : -1;
        for (int i = 1; i <= step.presses && !HasFailure(); ++i) {
            SCOPED_TRACE(QStringLiteral("%1 %2 from match %3")
                             .arg(direction > 0 ? "Page Down" : "Page Up")
                             .arg(i)
                             .arg(place + 1)
                             .toStdString());
            const qint32 firstLoaded = viewer->loadedRecords().first;
            press(grid, step.key);
            place = std::clamp(place + direction * page, 0, int(matches.size()) - 1);
            EXPECT_EQ(grid->TextMatrix(grid->Row(), 0).toInt(), matches[place]);
            EXPECT_TRUE(grid->RowIsVisible(grid->Row()));
            EXPECT_EQ(grid->recordBar()->value(), place + 1);
            loads += viewer->loadedRecords().first != firstLoaded ? 1 : 0;
        }
    }
    EXPECT_EQ(place, 0);
    EXPECT_GE(loads, 6);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(LogNavigationTest, PagingWithAFilterOnWalksTheFilesMatchingRecords) {
    viewer->AutoFilter(true);
    const int firstLight = *std::min_element(lightRecords.begin(), lightRecords.end());
    const QString source = grid->TextMatrix(firstLight, 3);  // record n is in row n of the first window
    ASSERT_FALSE(source.isEmpty());
    viewer->MSFlexGridFilter(3, source);
    const auto hiddenLoadedRows = [this] {
        int hidden = 0;
        for (int r = 1; r < grid->Rows(); ++r) hidden += grid->RowHeight(r) == 0 ? 1 : 0;
        return hidden;
    };

    const int lastLight = *std::max_element(lightRecords.begin(), lightRecords.end());
    const QSet<int> seen = walk([&] { press(grid, Qt::Key_PageDown); }, lastLight);
    EXPECT_EQ(seen, lightRecords);
    EXPECT_EQ(grid->TextMatrix(grid->Row(), 3), source);

    // The count is the file's, and says so; the drop-down lists the values of the rows loaded now, and says so.
    EXPECT_EQ(viewer->HiddenRowCount, hiddenLoadedRows());
    EXPECT_EQ(viewer->hiddenInFile(), kRecords - lightRecords.size());
    EXPECT_TRUE(viewer->statusPanelText(2).endsWith(
        QStringLiteral("  (Hidden: %1 in the file)").arg(kRecords - lightRecords.size())));
    viewer->cmd_AutoFilter_Click(3);
    QStringList entries;
    for (int i = 0; i < viewer->lvw_AutoFilter->topLevelItemCount(); ++i)
        entries.append(viewer->lvw_AutoFilter->topLevelItem(i)->text(0));
    EXPECT_EQ(entries, QStringList({QStringLiteral("(All)"), QStringLiteral("----------------"), source}));
    EXPECT_EQ(viewer->lvw_AutoFilter->headerItem()->text(0), QStringLiteral("Loaded rows only"));
    viewer->cmd_AutoFilter_Click(3);

    // Back to the start, the filter still in force.
    QSet<int> back = walk([&] { press(grid, Qt::Key_PageUp); }, firstLight);
    EXPECT_TRUE(back.contains(firstLight));
    EXPECT_TRUE(back.subtract(lightRecords).isEmpty());

    // A resize refills the rows; the filter stays in force.
    viewer->resize(viewer->width() + 40, viewer->height() + 40);
    QApplication::processEvents();
    EXPECT_EQ(controlTag(viewer->cmd_AutoFilter[3]), source);
    EXPECT_FALSE(recordsInView().isEmpty());
    for (int n : recordsInView()) EXPECT_TRUE(lightRecords.contains(n)) << n;
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

}  // namespace
