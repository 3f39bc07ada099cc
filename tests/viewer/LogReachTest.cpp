// Every record of a log within reach: the keys, Find, Go To and the filters work on the whole file, not only on the
// few pages the grid holds, for a small log and for one large enough to be paged as a large file. The viewer is
// opened as the program opens a log, in an MDI area, and the keys go where a person's keys go: to the widget that
// has the focus.
#include "viewer/ViewerTestSupport.h"

#include "bus/Decoder.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "link/LinkState.h"
#include "support/CancelAtFirstAdvance.h"
#include "support/FileBytes.h"
#include "support/TestData.h"
#include "viewer/LogExport.h"
#include "viewer/LogIndex.h"
#include "viewer/LogRecordLines.h"

#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <memory>

using namespace qm;

namespace {

// A log as logging writes it: each frame of a real capture as its raw and its decoded line, over and over, with
// marker comments at chosen records and one as the file's last line but two.
struct BusLogFixture {
    QString path;
    qint32 records = 0;
    QHash<QString, qint32> rawLines;  // a frame's hex text: its raw lines in the file
    QMap<QString, qint32> markers;    // a marker's text: its record
};

BusLogFixture writeBusLog(const QString& path, qint32 frameLines, qint64 minBytes,
                          const QMap<qint32, QString>& markersAt, const QString& lastMarker) {
    const QList<QByteArray> frames =
        qmtest::captureFrames(qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin")));
    EXPECT_GT(frames.size(), 100);
    QList<std::pair<QByteArray, QByteArray>> lines;  // raw and decoded text of each frame
    for (const QByteArray& frame : frames)
        lines.append({BytesToHex(frame).toLatin1(), describeMessage(frame, currentBusOptions()).toLatin1()});
    BusLogFixture log;
    log.path = path;
    QByteArray bytes;
    bytes.reserve(minBytes + (1 << 16));
    qint64 ms = 0;
    char stamp[32];
    const auto add = [&](const QByteArray& text) {
        const qint64 t = ms++;
        std::snprintf(stamp, sizeof stamp, "2026-03-01 %02lld:%02lld:%02lld.%03lld:  ", 10 + t / 3'600'000 % 10,
                      t / 60'000 % 60, t / 1000 % 60, t % 1000);
        bytes.append(stamp).append(text).append("\r\n");
        ++log.records;
    };
    const auto addMarker = [&](const QString& text) {
        add("! " + text.toLatin1());
        log.markers.insert(text, log.records);
    };
    auto nextMarker = markersAt.cbegin();
    for (qint32 n = 0; n < frameLines || bytes.size() < minBytes; ++n) {
        // A frame takes two records: a marker comes at its record or the one after.
        if (nextMarker != markersAt.cend() && log.records + 1 >= nextMarker.key()) addMarker(*nextMarker++);
        const auto& [raw, decoded] = lines[n % lines.size()];
        add(raw);
        add(decoded);
        log.rawLines[QString::fromLatin1(raw)] += 1;
    }
    addMarker(lastMarker);
    const auto& [raw, decoded] = lines[0];
    add(raw);
    add(decoded);
    log.rawLines[QString::fromLatin1(raw)] += 1;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return log;
}

enum class LogSize { Small, Large };

class LogReachTest : public qmtest::ViewerTest {
protected:
    static void TearDownTestSuite() {
        small_.reset();
        large_.reset();
        dir_.reset();
    }

    void TearDown() override {
        if (ProgressBarWindow* w = ProgressBarWindow::loaded()) w->Cmd_Cancel_Click();
        area_.reset();
        ViewerTest::TearDown();
    }

    // Each log is written once for the tests of one run, when a test first asks for it: 2,000 frame lines, and one
    // large enough to be paged and indexed as a large log.
    static const BusLogFixture& fixture(LogSize size) {
        if (!dir_) dir_ = std::make_unique<QTemporaryDir>();
        std::unique_ptr<BusLogFixture>& log = size == LogSize::Small ? small_ : large_;
        if (!log) {
            const QMap<qint32, QString> markers{{10, QStringLiteral("alpha in the first rows")},
                                                {1522, QStringLiteral("watchdog bravo")},
                                                {3000, QStringLiteral("charlie far on")}};
            log = std::make_unique<BusLogFixture>(
                size == LogSize::Small
                    ? writeBusLog(dir_->filePath(QStringLiteral("small.log")), 2000, 0, markers, kLastMarker)
                    : writeBusLog(dir_->filePath(QStringLiteral("large.log")), 0, kLargeLogFileBytes, markers,
                                  kLastMarker));
        }
        return *log;
    }

    // The log opened as File > Open opens it: in the main window's client area, active, the grid focused.
    FileViewer* open(LogSize size) {
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1024, 700);
        area_->show();
        QApplication::setActiveWindow(area_.get());
        viewer = openViewerWindow(area_.get(), &host, qmLogFile, fixture(size).path, QIcon());
        EXPECT_NE(viewer, nullptr);
        if (!viewer) return nullptr;
        grid = viewer->MSFlexGrid1;
        QApplication::processEvents();
        // The progress window of a large log's indexing was the active window; the window system gives the
        // activation back to the main window when it closes.
        QApplication::setActiveWindow(area_.get());
        grid->setFocus();
        EXPECT_EQ(viewer->counters().totalRecords, fixture(size).records);
        EXPECT_EQ(viewer->logIndex().largeFileMode, size == LogSize::Large);
        return viewer;
    }

    // A key pressed as a person presses it: it goes to the widget with the focus, which must still be the grid.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_EQ(target, grid) << "the grid lost the focus after record " << currentRecord();
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &up);
    }

    qint32 currentRecord() const { return grid->TextMatrix(grid->Row(), 0).toInt(); }

    // Presses the key until the current record is `target` (or gives up); returns the refills seen on the way.
    int walk(Qt::Key key, qint32 target, int maxPresses) {
        int refills = 0;
        for (int i = 0; i < maxPresses && currentRecord() != target && !testing::Test::HasFatalFailure(); ++i) {
            const qint32 first = viewer->loadedRecords().first;
            press(key);
            refills += viewer->loadedRecords().first != first ? 1 : 0;
        }
        return refills;
    }

    FileViewer* viewer = nullptr;
    FlexGrid* grid = nullptr;

private:
    static inline const QString kLastMarker = QStringLiteral("delta at the end");
    std::unique_ptr<QMdiArea> area_;
    static inline std::unique_ptr<QTemporaryDir> dir_;
    static inline std::unique_ptr<BusLogFixture> small_;
    static inline std::unique_ptr<BusLogFixture> large_;
};

const char* nameOf(LogSize size) { return size == LogSize::Small ? "2,000 frame lines" : "20 MB"; }

// ---- Keys ----

TEST_F(LogReachTest, TheKeysReachTheFirstAndLastRecordAndTheGridKeepsTheFocusAcrossRefills) {
    for (const LogSize size : {LogSize::Small, LogSize::Large}) {
        SCOPED_TRACE(nameOf(size));
        ASSERT_NE(open(size), nullptr);
        const qint32 total = viewer->counters().totalRecords;
        const qint32 page = viewer->counters().pageSize;
        ASSERT_GT(page, 5);
        // The large log is walked over its last and first thirty pages only.
        const qint32 span = size == LogSize::Small ? total : 30 * page;

        // Page Down to the end.
        viewer->SetToHere(size == LogSize::Small ? 1 : total - span);
        grid->setRow(grid->TopRow());
        EXPECT_GE(walk(Qt::Key_PageDown, total, 2 * span / page + 10), 3);
        EXPECT_EQ(currentRecord(), total);
        EXPECT_EQ(QApplication::focusWidget(), grid);

        // Page Up back to the start.
        if (size == LogSize::Large) {
            viewer->SetToHere(span);
            grid->setRow(grid->TopRow());
        }
        EXPECT_GE(walk(Qt::Key_PageUp, 1, 2 * span / page + 10), 3);
        EXPECT_EQ(currentRecord(), 1);

        // Up at the first loaded row brings in the records before it and goes on to the one before; Down at the last
        // loaded row likewise.
        viewer->SetToHere(total / 2);
        grid->setRow(1);
        qint32 record = currentRecord();
        ASSERT_GT(viewer->loadedRecords().first, 1);
        for (int i = 0; i < 3 * page + 2; ++i) {
            const qint32 firstLoaded = viewer->loadedRecords().first;
            const bool atEdge = grid->Row() == 1;
            press(Qt::Key_Up);
            ASSERT_EQ(currentRecord(), --record);
            if (atEdge) {
                EXPECT_LT(viewer->loadedRecords().first, firstLoaded);
            }
        }
        grid->setRow(grid->Rows() - 1);
        record = currentRecord();
        ASSERT_LT(viewer->loadedRecords().last, total);
        press(Qt::Key_Down);
        EXPECT_EQ(currentRecord(), record + 1);
        EXPECT_GT(viewer->loadedRecords().last, record);

        // Ctrl+End and Ctrl+Home: the ends of the file, from anywhere.
        press(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(currentRecord(), total);
        EXPECT_EQ(grid->Col(), grid->Cols() - 1);
        press(Qt::Key_Up);
        EXPECT_EQ(currentRecord(), total - 1);
        press(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(currentRecord(), 1);
        EXPECT_EQ(grid->Col(), 1);
        press(Qt::Key_Down);
        EXPECT_EQ(currentRecord(), 2);
        EXPECT_EQ(QApplication::focusWidget(), grid);
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
}

// ---- Find ----

// The matches lie in the loaded rows, only beyond them, or only before them; each is reached and its record loaded.
TEST_F(LogReachTest, FindReachesAMatchAnywhereInTheFile) {
    const struct {
        const char* name;
        bool fromEnd;
        const char* text;
        bool up;
    } cases[] = {
        {"in the loaded rows", false, "alpha in the first", false},
        {"only beyond them", false, "watchdog", false},
        {"only beyond them, far on", false, "CHARLIE far", false},
        {"only before them", true, "alpha in the first", true},
        {"only before them, searching up", true, "watchdog bravo", true},
        {"at the end, from the start", false, "delta at the end", false},
    };
    for (const LogSize size : {LogSize::Small, LogSize::Large}) {
        SCOPED_TRACE(nameOf(size));
        ASSERT_NE(open(size), nullptr);
        const BusLogFixture& log = fixture(size);
        for (const auto& c : cases) {
            // Through the whole of the large log once, upwards; the next test goes through it downwards.
            const QByteArray name(c.name);
            if (size == LogSize::Large && name != "only beyond them" && name != "only before them") continue;
            SCOPED_TRACE(c.name);
            if (c.fromEnd) viewer->SetToEnd();
            else viewer->SetToHome();
            QApplication::setActiveWindow(grid->window());
            const QString text = QString::fromLatin1(c.text);
            const qint32 wanted = log.markers.value(
                *std::find_if(log.markers.keyBegin(), log.markers.keyEnd(),
                              [&](const QString& m) { return m.contains(text, Qt::CaseInsensitive); }));
            const bool loaded = wanted >= viewer->loadedRecords().first && wanted <= viewer->loadedRecords().last;
            EXPECT_EQ(loaded, QByteArray(c.name) == "in the loaded rows");
            ASSERT_EQ(viewer->findInGrid(text, false, c.up), FileViewer::FindResult::Found);
            EXPECT_EQ(currentRecord(), wanted);
            EXPECT_EQ(grid->Col(), 6);
            EXPECT_TRUE(grid->RowIsVisible(grid->Row()));
            EXPECT_EQ(viewer->focusWidget(), grid);
        }
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
    // Nothing further: none after the last match, and none of a text the file does not hold; the cell stays.
    EXPECT_EQ(viewer->findInGrid(QStringLiteral("alpha"), false, true), FileViewer::FindResult::NotFound);
    ASSERT_NE(open(LogSize::Small), nullptr);
    EXPECT_EQ(viewer->findInGrid(QStringLiteral("delta at the end"), false, false), FileViewer::FindResult::Found);
    EXPECT_EQ(viewer->findInGrid(QStringLiteral("delta at the end"), false, false), FileViewer::FindResult::NotFound);
    EXPECT_EQ(viewer->findInGrid(QStringLiteral("no such text"), false, true), FileViewer::FindResult::NotFound);
    EXPECT_EQ(currentRecord(), fixture(LogSize::Small).markers.value(QStringLiteral("delta at the end")));
    // Match case.
    viewer->SetToHome();
    EXPECT_EQ(viewer->findInGrid(QStringLiteral("CHARLIE"), true, false), FileViewer::FindResult::NotFound);
    EXPECT_EQ(viewer->findInGrid(QStringLiteral("charlie"), true, false), FileViewer::FindResult::Found);
}

// On a large log the search shows the progress window, which is gone before anything else is shown; its Cancel stops
// the search where it was.
TEST_F(LogReachTest, FindThroughALargeLogShowsProgressAndCancelStopsIt) {
    ASSERT_NE(open(LogSize::Large), nullptr);
    bool progressShown = false;
    QTimer::singleShot(0, [&] { progressShown = ProgressBarWindow::isShown(); });
    ASSERT_EQ(viewer->findInGrid(QStringLiteral("delta at the end"), false, false), FileViewer::FindResult::Found);
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(ProgressBarWindow::isShown());

    viewer->SetToHome();
    QTimer::singleShot(0, [] {
        if (ProgressBarWindow* w = ProgressBarWindow::loaded()) w->Cmd_Cancel->click();
    });
    EXPECT_EQ(viewer->findInGrid(QStringLiteral("no such text"), false, false), FileViewer::FindResult::Cancelled);
    EXPECT_EQ(currentRecord(), 1);
    EXPECT_FALSE(ProgressBarWindow::isShown());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Cancel at the first advance of the viewer's jobs on a large log. The index reads on: the view needs the whole
// of it. Find stops where it was and shows nothing new; the export leaves the earlier file and says so.
TEST_F(LogReachTest, CancelAtTheFirstAdvanceOfEachJobOnALargeLog) {
    const QString exported = fixture(LogSize::Large).path + QStringLiteral(".csv");
    const QByteArray earlier("an earlier export\r\n");
    qint64 taken = -1;
    using Outcome = qmtest::CancelAtFirstAdvance::Outcome;
    const qmtest::CancelAtFirstAdvance jobs[] = {
        {.job = "log index",
         .run = [&](qmtest::RecordingProgress&, const std::function<void()>&) { open(LogSize::Large); },
         .outcome = Outcome::RunsOn},
        {.job = "Find",
         .run =
             [&](qmtest::RecordingProgress&, const std::function<void()>&) {
                 EXPECT_EQ(viewer->findInGrid(QStringLiteral("no such text"), false, false),
                           FileViewer::FindResult::Cancelled);
                 EXPECT_EQ(currentRecord(), 1);
             }},
        {.job = "export",
         .run =
             [&](qmtest::RecordingProgress&, const std::function<void()>&) {
                 taken = readLogFile(nullptr, fixture(LogSize::Large).path, LogReadDelimited, nullptr, exported);
             },
         .file = [&] { return qmtest::readFileBytes(exported); },
         .fileAfter = earlier,
         .box = LoadResString(3068) + QLatin1Char(' ') +
                LoadResString(3110).replace(QStringLiteral("%%"), QDir::toNativeSeparators(exported)),
         .boxStyle = box::OkOnly},
    };
    qmtest::writeFileBytes(exported, earlier);
    for (const qmtest::CancelAtFirstAdvance& job : jobs) expectCancelAtFirstAdvance(job, dialogs);
    EXPECT_EQ(taken, 0) << "the export takes no frame after the first line";
    QFile::remove(exported);
}

// ---- Go To ----

TEST_F(LogReachTest, GoToReachesTheEndsOfTheFileAndStepsPastTheLoadedRows) {
    ASSERT_NE(open(LogSize::Small), nullptr);
    const qint32 total = viewer->counters().totalRecords;
    const int lastCol = grid->Cols() - 1;
    viewer->gridGoTo(3);
    EXPECT_EQ(currentRecord(), total);
    EXPECT_EQ(grid->Col(), lastCol);
    EXPECT_TRUE(viewer->gridAtLastCell());
    viewer->gridGoTo(0);
    EXPECT_EQ(currentRecord(), 1);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_TRUE(viewer->gridAtFirstCell());

    // Next from the last cell of the last loaded row, and Prev from the first cell of the first one. Going there
    // scrolls to that edge, which brings in the records beyond it already; the current cell stays on its record.
    viewer->SetToHere(total / 2);
    for (const bool next : {true, false}) {
        SCOPED_TRACE(next ? "Next" : "Prev");
        grid->setRow(next ? grid->Rows() - 1 : 1);
        grid->setCol(next ? lastCol : 1);
        const qint32 record = currentRecord();
        EXPECT_FALSE(next ? viewer->gridAtLastCell() : viewer->gridAtFirstCell());
        viewer->gridGoTo(next ? 2 : 1);
        EXPECT_EQ(currentRecord(), next ? record + 1 : record - 1);
        EXPECT_EQ(grid->Col(), next ? 1 : lastCol);
        EXPECT_TRUE(grid->RowIsVisible(grid->Row()));
    }
    EXPECT_EQ(viewer->focusWidget(), grid);
}

// ---- Filters ----

// The records whose cell in the column is not `value`, counted from the file's lines as the grid shows them.
qint32 hiddenBy(const BusLogFixture& log, int column, const QString& value) {
    qint32 shown = 0;
    for (auto it = log.rawLines.cbegin(); it != log.rawLines.cend(); ++it) {
        const QStringList cells =
            qmtest::gridCells(QStringLiteral("2026-03-01 10:00:00.000:  ") + it.key(), MessageRecord);
        if (cells.value(column - 1) == value) shown += it.value();
    }
    return log.records - shown;
}

TEST_F(LogReachTest, TheFilterCoversTheFileAndTheCursorNeverRestsOnAHiddenRow) {
    ASSERT_NE(open(LogSize::Small), nullptr);
    const qint32 total = viewer->counters().totalRecords;
    viewer->AutoFilter(true);
    // The first frame row's sender: its frames come back throughout the file.
    const QString sender = grid->TextMatrix(1, 3);
    ASSERT_FALSE(sender.isEmpty());
    viewer->MSFlexGridFilter(3, sender);
    const qint32 hidden = hiddenBy(fixture(LogSize::Small), 3, sender);
    ASSERT_GT(hidden, 0);
    EXPECT_EQ(viewer->hiddenInFile(), hidden);
    EXPECT_TRUE(viewer->statusPanelText(2).endsWith(QStringLiteral("  (Hidden: %1 in the file)").arg(hidden)))
        << viewer->statusPanelText(2).toStdString();
    // The pages hold only the records shown, here few enough for the grid to hold them all.
    ASSERT_EQ(viewer->pagedRecords().count(), total - hidden);
    ASSERT_EQ(grid->Rows() - 1, total - hidden);
    viewer->cmd_AutoFilter_Click(3);
    EXPECT_EQ(viewer->lvw_AutoFilter->headerItem()->text(0), QStringLiteral("Whole file"));
    viewer->cmd_AutoFilter_Click(3);

    // Paging through the file: every row the cursor rests on is shown and holds the value.
    QSet<qint32> seen;
    for (int i = 0; i < 400 && currentRecord() < total; ++i) {
        press(Qt::Key_PageDown);
        ASSERT_GT(grid->RowHeight(grid->Row()), 0);
        ASSERT_EQ(grid->TextMatrix(grid->Row(), 3), sender);
        seen.insert(currentRecord());
        if (grid->Row() == viewer->loadedRecords().rowOf(viewer->loadedRecords().last)) break;
    }
    // Ctrl+End and Ctrl+Home land on the last and first records the filter shows.
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->TextMatrix(grid->Row(), 3), sender);
    EXPECT_EQ(currentRecord(), total - 1);  // the last frame line, followed by its decoded line
    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid->TextMatrix(grid->Row(), 3), sender);
    EXPECT_EQ(currentRecord(), 1);

    // Find passes over the records the filter hides: the markers are comments, without a sender.
    EXPECT_EQ(viewer->findInGrid(QStringLiteral("watchdog"), false, false), FileViewer::FindResult::NotFound);
    EXPECT_EQ(viewer->findInGrid(sender, true, false), FileViewer::FindResult::Found);
    EXPECT_GT(grid->RowHeight(grid->Row()), 0);

    // "(All)" shows every record again.
    viewer->MSFlexGridFilter(3, QString());
    EXPECT_EQ(viewer->hiddenInFile(), 0);
    EXPECT_FALSE(viewer->statusPanelText(2).contains(QStringLiteral("Hidden")));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The count over a large log shows the progress window; cancelled, the status bar counts the loaded rows and says so.
TEST_F(LogReachTest, TheHiddenCountOfALargeLogCanBeCancelledAndThenSaysItCoversTheLoadedRows) {
    ASSERT_NE(open(LogSize::Large), nullptr);
    viewer->AutoFilter(true);
    const QString sender = grid->TextMatrix(1, 3);
    viewer->MSFlexGridFilter(3, sender);
    EXPECT_EQ(viewer->hiddenInFile(), hiddenBy(fixture(LogSize::Large), 3, sender));

    viewer->MSFlexGridFilter(3, QString());
    QTimer::singleShot(0, [] {
        if (ProgressBarWindow* w = ProgressBarWindow::loaded()) w->Cmd_Cancel->click();
    });
    viewer->MSFlexGridFilter(3, sender);
    EXPECT_EQ(viewer->hiddenInFile(), -1);
    EXPECT_TRUE(viewer->statusPanelText(2).endsWith(
        QStringLiteral("  (Hidden: %1 of the loaded rows)").arg(viewer->HiddenRowCount)));
    EXPECT_FALSE(ProgressBarWindow::isShown());
}

// The bus views open over the whole client area of the main window, wide enough for every column: a log, and the
// live view, which opens while the program starts, before the main window is shown. Stored bounds of the live view
// come first.
TEST_F(LogReachTest, TheBusViewsOpenOverTheWholeClientArea) {
    ASSERT_NE(open(LogSize::Small), nullptr);
    QMdiArea* area = viewer->subWindow()->mdiArea();
    EXPECT_EQ(viewer->subWindow()->geometry(), QRect(QPoint(0, 0), area->viewport()->size()));
    for (int c = 1; c < grid->Cols(); ++c) EXPECT_TRUE(grid->ColIsVisible(c)) << c;
    const int lastRight = grid->columnViewportPosition(grid->Cols() - 2) + grid->columnWidth(grid->Cols() - 2);
    EXPECT_LE(lastRight, grid->viewport()->width());

    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored bounds" : "first start");
        if (stored) SaveSetting(QStringLiteral("AppWindowBoundsFileViewer"), QStringLiteral("300,450,3000,6000,0"));
        QMdiArea starting;
        starting.resize(1024, 700);
        FileViewer* live = openLiveDataViewer(&starting, &host, QIcon());
        ASSERT_NE(live, nullptr);
        starting.show();
        QApplication::processEvents();
        const QRect bounds = live->subWindow()->geometry();
        if (stored) {
            EXPECT_EQ(bounds, QRect(30, 20, 400, 200));
        } else {
            EXPECT_EQ(bounds, QRect(QPoint(0, 0), starting.viewport()->size()));
        }
        live->IsUnloading = true;  // keeps the bounds stored above
    }
}

}  // namespace
