// A filter over a log of more than a million records: the grid pages through the records it shows as it pages
// through a whole log, Copy takes only the rows shown, and lines added while the log is open are reached, through
// the filter too. The viewer is opened as the program opens a log, and the keys go to the widget with the focus.
#include "viewer/ViewerTestSupport.h"

#include "frame/widgets/ProgressBarWindow.h"
#include "viewer/LogIndex.h"
#include "viewer/LogRecordLines.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMdiArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

using namespace qm;

namespace {

// Record n is the light module's frame when n % kEvery == kLcmAt, another device's otherwise.
constexpr qint32 kEvery = 30;
constexpr qint32 kLcmAt = 7;
constexpr qint32 kCycles = 33'400;
constexpr qint32 kRecords = kCycles * kEvery;  // 1,002,000
const QByteArray kLineStamp = "2026-03-01 10:20:30.125:  ";
const QByteArray kLcmFrame = "D0 07 BF 5B 00 00 00 00 33";
const QByteArray kOtherFrame = "50 04 68 32 11 1F";

bool isLcmRecord(qint32 record) { return record % kEvery == kLcmAt; }

// One cycle of kEvery lines, repeated: about 45 MB written in one go.
QByteArray logCycles(qint32 cycles) {
    QByteArray cycle;
    for (qint32 n = 1; n <= kEvery; ++n) cycle += kLineStamp + (isLcmRecord(n) ? kLcmFrame : kOtherFrame) + "\r\n";
    return cycle.repeated(cycles);
}

class LogFilterPagingTest : public qmtest::ViewerTest {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<QTemporaryDir>();
        QElapsedTimer clock;
        clock.start();
        const QString path = dir_->filePath(QStringLiteral("million.log"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = logCycles(kCycles);
        ASSERT_EQ(file.write(bytes), bytes.size());
        std::printf("[ measured ] %d records (%lld bytes) written in %lld ms\n", kRecords, qint64(bytes.size()),
                    clock.elapsed());
    }
    static void TearDownTestSuite() { dir_.reset(); }

    void TearDown() override {
        if (ProgressBarWindow* w = ProgressBarWindow::loaded()) w->Cmd_Cancel_Click();
        area_.reset();
        ViewerTest::TearDown();
    }

    // The log opened as File > Open opens it, filtered on the light module as sender; the grid has the focus.
    void openFiltered(const QString& path) {
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1024, 700);
        area_->show();
        QApplication::setActiveWindow(area_.get());
        viewer = openViewerWindow(area_.get(), &host, qmLogFile, path, QIcon());
        ASSERT_NE(viewer, nullptr);
        grid = viewer->MSFlexGrid1;
        QApplication::processEvents();
        viewer->AutoFilter(true);
        viewer->MSFlexGridFilter(kSenderColumn, lcm());
        // The progress windows of the indexing and of the filter's look through the file were the active
        // windows; the window system gives the activation back to the main window when they close.
        QApplication::setActiveWindow(area_.get());
        grid->setFocus();
    }

    static QString path() { return dir_->filePath(QStringLiteral("million.log")); }

    // The light module's name in the sender column, as the grid shows it.
    static QString lcm() {
        return qmtest::gridCells(QString::fromLatin1(kLineStamp + kLcmFrame), MessageRecord).at(2);
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_EQ(target, grid);
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &up);
    }

    qint32 recordOf(int row) const { return grid->TextMatrix(row, 0).toInt(); }
    qint32 currentRecord() const { return recordOf(grid->Row()); }

    // Every row from the top row down to the last one in view is shown and holds a record the filter shows, the
    // matches following one another; returns the first.
    qint32 expectPageOfMatches() {
        const int top = grid->TopRow();
        const int bottom = std::min(top + viewer->counters().pageSize - 1, grid->Rows() - 1);
        EXPECT_EQ(bottom - top + 1, viewer->counters().pageSize) << "a page short of rows";
        for (int row = top; row <= bottom; ++row) {
            EXPECT_GT(grid->RowHeight(row), 0) << row;
            EXPECT_EQ(grid->TextMatrix(row, kSenderColumn), lcm()) << row;
            EXPECT_TRUE(isLcmRecord(recordOf(row))) << recordOf(row);
            if (row > top) {
                EXPECT_EQ(recordOf(row), recordOf(row - 1) + kEvery) << row;
            }
        }
        return recordOf(top);
    }

    static constexpr int kSenderColumn = 3;
    static constexpr qint32 kMatches = kCycles;
    static constexpr qint32 kFirstMatch = kLcmAt;
    static constexpr qint32 kLastMatch = kRecords - kEvery + kLcmAt;

    FileViewer* viewer = nullptr;
    FlexGrid* grid = nullptr;

private:
    std::unique_ptr<QMdiArea> area_;
    static inline std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(LogFilterPagingTest, TheGridPagesThroughTheMatchesOfTheWholeLog) {
    ASSERT_NO_FATAL_FAILURE(openFiltered(path()));
    ASSERT_EQ(viewer->counters().totalRecords, kRecords);
    EXPECT_EQ(viewer->hiddenInFile(), kRecords - kMatches);
    EXPECT_EQ(viewer->statusPanelText(2),
              QStringLiteral("%1/%2  (Hidden: %3 in the file)").arg(kFirstMatch).arg(kRecords).arg(kRecords - kMatches));
    // The scroll range is the matches: the page keys and the thumb go over them alone.
    EXPECT_EQ(viewer->pagedRecords().count(), kMatches);

    // The first page is full of matches, and Page Down shows the next ones, over many refills.
    EXPECT_EQ(expectPageOfMatches(), kFirstMatch);
    const qint32 page = viewer->counters().pageSize;
    qint32 top = kFirstMatch;
    int refills = 0;
    for (int i = 0; i < 30 && !HasFailure(); ++i) {
        const qint32 firstLoaded = viewer->loadedRecords().first;
        press(Qt::Key_PageDown);
        refills += viewer->loadedRecords().first != firstLoaded ? 1 : 0;
        const qint32 next = expectPageOfMatches();
        EXPECT_GT(next, top);
        // A page on, at most: the row below the page in view may show in part, and is not passed over.
        EXPECT_LE(next, top + (page + 1) * kEvery) << "matches passed over";
        EXPECT_TRUE(isLcmRecord(currentRecord()));
        top = next;
    }
    EXPECT_GE(refills, 3);
    // Page Up comes back over them.
    for (int i = 0; i < 30 && !HasFailure(); ++i) press(Qt::Key_PageUp);
    EXPECT_EQ(expectPageOfMatches(), kFirstMatch);

    // Ctrl+End reaches the last match, Ctrl+Home the first.
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(currentRecord(), kLastMatch);
    EXPECT_TRUE(grid->RowIsVisible(grid->Row()));
    press(Qt::Key_Up);
    EXPECT_EQ(currentRecord(), kLastMatch - kEvery);
    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(currentRecord(), kFirstMatch);
    // The window's own page keys go a page of matches on and back.
    viewer->Form_KeyDown(keys::PageDown, 0);
    EXPECT_EQ(recordOf(grid->TopRow()), kFirstMatch + page * kEvery);
    viewer->Form_KeyDown(keys::PageUp, 0);
    EXPECT_EQ(recordOf(grid->TopRow()), kFirstMatch);
    grid->setFocus();

    // Select All and Copy: every line copied is a row shown.
    viewer->SelectRange(2, 0, 0);
    const QStringList copied = grid->selectedText().split(QStringLiteral("\r\n"));
    EXPECT_EQ(copied.size(), std::abs(grid->RowSel() - grid->Row()) + 1);
    for (const QString& line : copied) ASSERT_EQ(line.split(u'\t').value(2), lcm()) << line.toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The grid holds a few pages of matches; its bar stands for all of them: at the current match's place, whichever
// way the user moved, and a move of the bar goes to the match at its place.
TEST_F(LogFilterPagingTest, TheBarStandsAtTheCurrentMatchAmongAllMatches) {
    ASSERT_NO_FATAL_FAILURE(openFiltered(path()));
    QScrollBar* bar = grid->recordBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), kMatches);
    EXPECT_EQ(bar->pageStep(), viewer->counters().pageSize);
    const auto expectAtCurrentMatch = [&](const std::string& after) {
        SCOPED_TRACE(after);
        ASSERT_TRUE(isLcmRecord(currentRecord())) << currentRecord();
        EXPECT_EQ(bar->value(), (currentRecord() - kLcmAt) / kEvery + 1) << currentRecord();
    };
    expectAtCurrentMatch("opened");
    EXPECT_EQ(bar->value(), 1);

    press(Qt::Key_End, Qt::ControlModifier);
    expectAtCurrentMatch("Ctrl+End");
    EXPECT_EQ(bar->value(), kMatches);
    // Up past the loaded rows, which are moved on, and down again to the end.
    for (int i = 1; i <= 12 && !HasFailure(); ++i) {
        press(Qt::Key_PageUp);
        expectAtCurrentMatch("Page Up " + std::to_string(i));
    }
    EXPECT_LT(bar->value(), kMatches - 6 * viewer->counters().pageSize);
    for (int i = 1; i <= 12 && !HasFailure(); ++i) {
        press(Qt::Key_PageDown);
        expectAtCurrentMatch("Page Down " + std::to_string(i));
    }

    viewer->gridGoTo(0);
    expectAtCurrentMatch("Go To First");
    EXPECT_EQ(bar->value(), 1);
    viewer->gridGoTo(3);
    expectAtCurrentMatch("Go To Last");
    // From the first cell of the last row to the last cell of the row before.
    grid->setCol(1);
    viewer->gridGoTo(1);
    expectAtCurrentMatch("Go To Previous");
    EXPECT_EQ(bar->value(), kMatches - 1);

    // The thumb held halfway moves nothing; let go, the match at its place is the current one.
    const qint32 top = grid->TopRow();
    bar->setSliderDown(true);
    bar->setValue(kMatches / 2);
    EXPECT_EQ(grid->TopRow(), top);
    bar->setSliderDown(false);
    expectAtCurrentMatch("the thumb let go halfway");
    EXPECT_EQ(bar->value(), kMatches / 2);
    EXPECT_TRUE(grid->RowIsVisible(grid->Row()));
    // The wheel moves the view alone: once the current match has left it, the bar stands at the first in view.
    viewer->MouseWheel(0, -120, 0, 0);
    ASSERT_FALSE(grid->RowIsVisible(grid->Row()));
    EXPECT_EQ(bar->value(), (recordOf(grid->TopRow()) - kLcmAt) / kEvery + 1);
    EXPECT_GT(bar->value(), kMatches / 2);
    // Its arrow goes one match on, a click beside the thumb a page: the rows the view holds whole.
    const int inView = bar->value();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    expectAtCurrentMatch("the arrow down");
    EXPECT_EQ(bar->value(), inView + 1);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    expectAtCurrentMatch("a page up on the bar");
    EXPECT_EQ(bar->value(), inView + 1 - grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Lines written to the log while it is open are reached, through the filter; its count follows them.
TEST_F(LogFilterPagingTest, LinesAddedWhileTheLogIsOpenAreReachedThroughTheFilter) {
    const QString grown = QFileInfo(path()).dir().filePath(QStringLiteral("grown.log"));
    QFile::remove(grown);
    ASSERT_TRUE(QFile::copy(path(), grown));
    ASSERT_NO_FATAL_FAILURE(openFiltered(grown));
    ASSERT_EQ(viewer->pagedRecords().count(), kMatches);

    QFile file(grown);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(logCycles(2));
    file.close();
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(viewer->counters().totalRecords, kRecords + 2 * kEvery);
    EXPECT_EQ(currentRecord(), kLastMatch + 2 * kEvery);
    EXPECT_EQ(viewer->pagedRecords().count(), kMatches + 2);
    EXPECT_EQ(viewer->hiddenInFile(), kRecords + 2 * kEvery - (kMatches + 2));
    viewer->UpdateStatusBarStats(grid);
    EXPECT_TRUE(viewer->statusPanelText(2).startsWith(
        QStringLiteral("%1/%2").arg(kLastMatch + 2 * kEvery).arg(kRecords + 2 * kEvery)));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

}  // namespace
