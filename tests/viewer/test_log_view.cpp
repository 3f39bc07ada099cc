// The log view of the viewer window: a bus log opens as one grid row per record, pages stay within the file,
// and a file that cannot be shown is reported by name.
#include "viewer/ViewerTestSupport.h"

#include "frame/ByteText.h"
#include "support/FileBytes.h"
#include "viewer/LogIndex.h"
#include "viewer/LogReaderFixtures.h"
#include "viewer/ViewerServices.h"

#include <QFile>
#include <QTemporaryDir>

using namespace qm;

namespace {

const QString kTime = QStringLiteral("2012-09-15 08:04:31.045");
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

    static QString stamped(const QString& text) { return kTime + QStringLiteral(":  ") + text; }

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
    EXPECT_EQ(cells, formatLogFileLine(message, MessageRecord).split(QLatin1Char('\t')));
    EXPECT_EQ(cells[1], QStringLiteral("50 04 68 32 11 1F"));
    EXPECT_FALSE(cells[2].isEmpty());
    EXPECT_FALSE(cells[4].isEmpty());

    EXPECT_EQ(grid->TextMatrix(2, 1), kTime);
    EXPECT_EQ(grid->TextMatrix(2, 2), QString());
    EXPECT_EQ(grid->TextMatrix(2, 6), QStringLiteral("! MFL --> RAD : Volume up"));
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
            if (!grid->TextMatrix(row, 3).isEmpty()) decoded << HexToBytes(grid->TextMatrix(row, 2));
            else EXPECT_FALSE(grid->TextMatrix(row, 6).isEmpty());
            if (type == WarningRecord) EXPECT_EQ(grid->cellForeColor(row, 6), kDarkRed);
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
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"empty file", writeLog(QStringLiteral("empty.log"), {})},
        {"only dropped lines", writeLog(QStringLiteral("odd.log"), {stamped(QStringLiteral("hello world"))})},
        {"missing file", dir_.filePath(QStringLiteral("missing.log"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        dialogs.answers.clear();
        auto* v = new FileViewer(&host);
        std::unique_ptr<FileViewer> owner(v);
        v->viewerMode = qmLogFile;
        v->CurrentFileName = c.path;
        v->show();
        dialogs.answers.enqueue(ResultNo);  // no error report
        EXPECT_FALSE(v->Form_Load());
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("\r\n\r\n") + c.path))
            << dialogs.messages[0].text;
        EXPECT_FALSE(v->FileIsIndexed);
        EXPECT_FALSE(v->isVisible());
    }
}

}  // namespace
