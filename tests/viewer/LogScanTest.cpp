// Looking through a log's records beyond the loaded rows: the cells of each record are those the grid shows, every
// record is visited once in the order asked for, and a file that no longer fits its index is an error.
#include "viewer/LogReaderFixtures.h"
#include "viewer/LogRecordLines.h"
#include "viewer/LogScan.h"

#include "frame/core/Cp1252.h"
#include "frame/core/QmError.h"
#include "support/ErrorMatchers.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace qm;

namespace {

QStringList listOf(const LogRecordCells& cells) { return QStringList(cells.begin(), cells.end()); }

QByteArray oddLinesLog() {
    const QList<QByteArray> lines = {
        "2026-03-01 10:20:01.125:  50 04 68 32 11 1F",
        "2026-03-01 10:20:02.125:  50 04 68 32 11 1F",  // the same frame again: its decoded cells are kept
        "2026-03-01 10:20:03.125:     68 04 18 38 00 4C   ",
        "2026-03-01 10:20:04.125:  3F 03 D0 0B E7",
        "2026-03-01 10:20:05.125:  12 04 00 16",  // a four-byte D-Bus frame: too short to decode, a text row
        "2026-03-01 10:20:06.125:  ! a comment\twith a TAB",
        "2026-03-01 10:20:07.125:  ! WARNING: bus busy",
        "  no time stamp, blanks around  ",
        "2026-03-01 10:20:08.125:  ! caf\xe9 \x80 cp1252",
        "2026-03-01\t10:20:09.125:  ! a TAB in the time",
        "2026-03-01 10:20:10.125:  hello world",  // dropped from the index
        "2026-03-01 10:20:11.125:  ZZ 04 68 32 11 1F",  // the form of a frame line without hex bytes
    };
    return lines.join("\r\n") + "\r\n";
}

class LogScanTest : public ::testing::Test {
protected:
    void SetUp() override { app::CurrentLanguage = QStringLiteral("EN"); }

    // Every record of the log with its line and type, as the viewer reads them.
    static QList<std::pair<QString, quint8>> records(QIODevice& device, const LogFileIndex& index) {
        QList<std::pair<QString, quint8>> out;
        for (qint32 n = 1; n <= index.totalRecords(); ++n)
            out.append({qmtest::readLogLine(device, index.offsetOf(n)), index.typeOf(n)});
        return out;
    }
};

TEST_F(LogScanTest, EveryRecordsCellsAreThoseOfTheGrid) {
    QList<std::pair<const char*, QByteArray>> logs{{"odd lines", oddLinesLog()}};
    for (const qmtest::LogReaderCase& c : qmtest::logReaderCases()) logs.append({c.name, c.log});
    for (const auto& [name, bytes] : logs) {
        SCOPED_TRACE(name);
        QByteArray data = bytes;
        QBuffer device(&data);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        const LogFileIndex index = loadFileIndex(device, QStringLiteral("case.log"));
        const auto lines = records(device, index);
        LogCellReader reader;
        // Twice: the second time the frames' cells come from what the first kept.
        for (int round = 0; round < 2; ++round) {
            for (const auto& [line, type] : lines) {
                SCOPED_TRACE(line.toStdString());
                EXPECT_EQ(listOf(reader.cellsOf(toCp1252(line), type)), qmtest::gridCells(line, type));
            }
        }
    }
}

TEST_F(LogScanTest, AScanVisitsEveryRecordOnceInTheOrderAskedForAndStopsAtAHit) {
    // More records than one block of lines, with dropped lines between them and every kind of line end.
    QStringList lines;
    for (int i = 0; i < 9000; ++i) {
        lines << qmtest::stampedLine(i % 60, i % 3 ? QStringLiteral("! record %1").arg(i) : QStringLiteral("50 04 68 32 11 1F"));
        if (i % 7 == 0) lines << qmtest::stampedLine(0, QStringLiteral("hello world"));
    }
    QByteArray data = qmtest::joinedLog(lines, {"\r\n", "\n", "\r"});
    QBuffer device(&data);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    const LogFileIndex index = loadFileIndex(device, QStringLiteral("scan.log"));
    const qint32 total = index.totalRecords();
    ASSERT_EQ(total, 9000);
    const auto all = records(device, index);

    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "backwards" : "forwards");
        const qint32 from = backwards ? total - 10 : 11;
        const qint32 to = backwards ? 11 : total - 10;
        QList<qint32> visited;
        bool cellsRight = true;
        const LogScanResult whole = scanLogRecords(device, index, from, to, [&](qint32 n, const LogRecordCells& cells) {
            visited << n;
            cellsRight &= listOf(cells) == qmtest::gridCells(all[n - 1].first, all[n - 1].second);
            return 0;
        });
        EXPECT_EQ(whole.end, LogScanResult::NotFound);
        ASSERT_EQ(visited.size(), total - 20);
        for (qsizetype i = 0; i < visited.size(); ++i) ASSERT_EQ(visited[i], backwards ? from - i : from + i);
        EXPECT_TRUE(cellsRight);

        // A hit ends the scan at its record, with the column named.
        const QString wanted = QStringLiteral("! record 4444");
        const LogScanResult hit = scanLogRecords(device, index, from, to, [&](qint32, const LogRecordCells& cells) {
            return columnHolding(cells, QStringMatcher(QStringLiteral("RECORD 4444"), Qt::CaseInsensitive), backwards);
        });
        EXPECT_EQ(hit.end, LogScanResult::Found);
        EXPECT_EQ(all[hit.record - 1].first.section(QStringLiteral(":  "), 1), wanted);
        EXPECT_EQ(hit.column, 6);
    }
}

// Cancel is asked for between records and ends the scan where it is.
TEST_F(LogScanTest, CancelEndsTheScan) {
    QStringList lines;
    for (int i = 0; i < 5000; ++i) lines << qmtest::stampedLine(i % 60, QStringLiteral("! record %1").arg(i));
    QByteArray data = qmtest::joinedLog(lines, {"\r\n"});
    QBuffer device(&data);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    const LogFileIndex index = loadFileIndex(device, QStringLiteral("cancel.log"));
    struct Progress : LogScanProgress {
        qint64 lastBytes = -1, records = 0;
        int asked = 0;
        void advance(qint64 bytes, qint64 n) override {
            lastBytes = bytes;
            records = n;
        }
        bool cancelled() override { return ++asked == 3; }
    } progress;
    qint32 visited = 0;
    const LogScanResult result = scanLogRecords(
        device, index, 1, 5000, [&](qint32, const LogRecordCells&) { return ++visited, 0; }, &progress);
    EXPECT_EQ(result.end, LogScanResult::Cancelled);
    EXPECT_EQ(progress.asked, 3);
    EXPECT_LT(visited, 5000);
    EXPECT_EQ(progress.records, visited);
    EXPECT_EQ(progress.lastBytes, index.offsetOf(visited));
}

// Lines cut or moved since the index was made: the records it names are no longer there.
TEST_F(LogScanTest, AFileThatNoLongerFitsItsIndexIsAnError) {
    QStringList lines;
    for (int i = 0; i < 50; ++i) lines << qmtest::stampedLine(i, QStringLiteral("! record %1").arg(i));
    QByteArray data = qmtest::joinedLog(lines, {"\r\n"});
    QBuffer device(&data);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    const LogFileIndex index = loadFileIndex(device, QStringLiteral("moved.log"));
    device.close();
    for (QByteArray changed : {data.left(data.size() / 2), QByteArray("x") + data}) {
        QBuffer now(&changed);
        ASSERT_TRUE(now.open(QIODevice::ReadOnly));
        EXPECT_QM_ERROR(scanLogRecords(now, index, 1, 50, [](qint32, const LogRecordCells&) { return 0; }),
                        err::PathFileAccess);
    }
}

}  // namespace

namespace {

// Reading chosen records of a log gives each the line readLogLine gives it: records close together and far apart,
// lines longer than what is read after a run, lines cut to their kept length, a last line without its line end,
// every kind of line end.
TEST_F(LogScanTest, ChosenRecordsReadAsEachOnItsOwn) {
    QByteArray log;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray stamp = "2026-03-01 10:20:01.125:  ";
        if (i % 700 == 5) log += stamp + "! long " + QByteArray(3000, 'x') + "\r\n";
        else if (i % 1100 == 9) log += stamp + "! longer than kept " + QByteArray(kMaxLogLineBytes + 50, 'y') + "\n";
        else if (i % 3 == 0) log += stamp + "50 04 68 32 11 1F\r";
        else log += stamp + "! comment " + QByteArray::number(i) + "\r\n";
    }
    log += "2026-03-01 10:20:02.125:  ! the last line, without its end";
    QBuffer device(&log);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    const LogFileIndex index = loadFileIndex(device, QStringLiteral("chosen.log"));
    const qint32 total = index.totalRecords();
    ASSERT_EQ(total, 3001);
    const auto every = [&](qint32 step) {
        std::vector<qint32> records;
        for (qint32 n = 1; n <= total; n += step) records.push_back(n);
        if (records.back() != total) records.push_back(total);
        return records;
    };
    const struct {
        const char* name;
        std::vector<qint32> records;
    } cases[] = {
        {"every record", every(1)},
        {"one in seven", every(7)},
        {"far apart", every(997)},
        {"the long lines and their neighbours", {5, 6, 7, 10, 11, 705, 706, 1105, 1110, 1111, 2205}},
        {"a long line alone", {6}},
        {"a line longer than kept, alone", {10}},
        {"the last line alone", {total}},
    };
    QByteArray copy = log;
    QBuffer plain(&copy);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<qint32> seen;
        readLogRecordLines(device, index, c.records, [&](qint32 record, QByteArrayView line) {
            seen.push_back(record);
            ASSERT_EQ(fromCp1252(line), qmtest::readLogLine(plain, index.offsetOf(record))) << record;
        });
        EXPECT_EQ(seen, c.records);
    }

    // A file that no longer holds its lines where the index has them.
    QByteArray shifted = "x" + log;
    QBuffer moved(&shifted);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_THROW(readLogRecordLines(moved, index, {2, 3}, [](qint32, QByteArrayView) {}), QmError);
}

}  // namespace
