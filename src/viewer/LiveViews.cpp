// The live views: every live record becomes one grid row and one or two lines of the text view, both bounded (the
// record cap and the 64000-character text cap), and clearing both views.
#include "viewer/FileViewer.h"

#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "link/LinkState.h"
#include "viewer/FlexGrid.h"

#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>


namespace qm {

namespace {
int textLength(const QPlainTextEdit* box) { return box->document()->characterCount() - 1; }

struct TextSelection {
    int start = 0;
    int length = 0;
};

TextSelection selectionOf(const QPlainTextEdit* box) {
    const QTextCursor c = box->textCursor();
    return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

void removeHead(QPlainTextEdit* box, int count) {
    QTextCursor head(box->document());
    head.beginEditBlock();
    head.setPosition(count, QTextCursor::KeepAnchor);
    head.removeSelectedText();
    head.endEditBlock();
}

// Appends at the end of the text and drops its first `dropHead` characters, in one edit: the text view lays its
// text out and sets its scroll range once. Appended first, so the text never runs empty in between and a caret at
// its start stays there. Inside an edit block the cursor does not lay lines out to remember its x position, and a
// cursor placed by position (not moved to the end) lays out no line either; either would cost more than the append.
QTextCursor appendAtEnd(QPlainTextEdit* box, const QString& text, int dropHead = 0) {
    QTextCursor end(box->document());
    end.beginEditBlock();
    end.setPosition(textLength(box));
    end.insertText(text);
    if (dropHead > 0) removeHead(box, dropHead);  // joins the append's edit
    end.endEditBlock();
    return end;
}

void select(QPlainTextEdit* box, const TextSelection& s) {
    QTextCursor c = box->textCursor();
    c.setPosition(s.start);
    c.setPosition(s.start + s.length, QTextCursor::KeepAnchor);
    box->setTextCursor(c);
}
}  // namespace

// The live-data viewer takes the bus link's records while it is open; a newer live viewer takes them over.
void FileViewer::takeLiveRecords() {
    if (FrameSource* frames = host_->liveFrames()) {
        liveAppend_.listenTo(*frames);
        frames->whenProtocolSet(this, [this] { showLiveBus(); });
    }
    showLiveBus();
}

void FileViewer::showLiveBus() {
    // Developer mode uses the panel for the grid's place.
    if (app::DeveloperMode) return;
    static const QString kBusTexts[] = {QStringLiteral("auto"), QStringLiteral("i/k bus"), QStringLiteral("d-bus")};
    const int protocol = app::BusProtocol;
    setStatusPanel(6, kBusTexts[protocol >= app::ProtocolAuto && protocol <= app::ProtocolDBus ? protocol : 0]);
}

void FileViewer::stopTakingLiveRecords() { liveAppend_.stop(); }

void FileViewer::AddItem(const QString& timestamp, const QString& dataForDisplay, int dataType,
                         const QString& decodedMsg) {
    chain(u"AddItem", [&] {
        if (liveAppend_.batchOpen() && Tag() == kLiveDataTag && (DataViewStyle == 0 || DataViewStyle == 1)) {
            // The grid's cells are made at the flush, for the rows that stay.
            liveAppend_.keep(
                {timestamp, dataForDisplay, dataType, liveTextLines(timestamp, dataForDisplay, dataType, decodedMsg)});
            return;
        }
        if (DataViewStyle == 0) {
            AddItemToFlexGrid(timestamp, dataForDisplay, dataType);
            AddItemToTextBox(timestamp, dataForDisplay, dataType, decodedMsg);
        } else if (DataViewStyle == 1) {
            AddItemToTextBox(timestamp, dataForDisplay, dataType, decodedMsg);
            AddItemToFlexGrid(timestamp, dataForDisplay, dataType);
        }
    });
}

void FileViewer::AddItemToTextBox(const QString& timestamp, const QString& dataForDisplay, int dataType,
                                  const QString& decodedMsg) {
    chain(u"AddItemToTextBox", [&] {
        const QString lines = liveTextLines(timestamp, dataForDisplay, dataType, decodedMsg);
        const int length = textLength(Text1);
        if (length + lines.size() > kTextViewCap) {
            // Drop as many characters from the start as the new lines bring; the selection moves back with
            // the text and collapses to the start when it began in the dropped part.
            suppressTextChangeEvents = true;
            const TextSelection before = selectionOf(Text1);
            const int drop = qMin(int(lines.size()), length);
            removeHead(Text1, drop);
            const int start = before.start - drop;
            const TextSelection wanted = start < 0 ? TextSelection{} : TextSelection{start, before.length};
            // The box's own cursor moved with the text; setting it again lays the text out, so only when
            // the selection straddled the dropped part.
            const QTextCursor now = Text1->textCursor();
            if (now.anchor() != wanted.start || now.position() != wanted.start + wanted.length)
                select(Text1, wanted);
            suppressTextChangeEvents = false;
        }
        if (Tag() != kLiveDataTag) return;
        if (!isPaused()) {
            const QTextCursor end = appendAtEnd(Text1, lines);
            // Placing the caret lays the text out; a hidden text view gets its caret when it is shown.
            if (Text1->isVisibleTo(this)) Text1->setTextCursor(end);
            else textCaretToEnd_ = true;
            return;
        }
        const TextSelection before = selectionOf(Text1);
        const int vertical = Text1->verticalScrollBar()->value();
        const int horizontal = Text1->horizontalScrollBar()->value();
        appendAtEnd(Text1, lines);
        select(Text1, before);
        Text1->verticalScrollBar()->setValue(vertical);
        Text1->horizontalScrollBar()->setValue(horizontal);
    });
}

void FileViewer::AddItemToFlexGrid(const QString& timestamp, const QString& dataForDisplay, int dataType) {
    FlexGrid* grid = MSFlexGrid1;
    QString status;
    // Dropping the first row moves the current cell with its record; the grid's cell-change handler must not
    // scroll the view for that.
    const auto removeFirstRow = [&] {
        const bool suppressed = suppressRowColChangeEvents;
        suppressRowColChangeEvents = true;
        const auto restore = qScopeGuard([&] { suppressRowColChangeEvents = suppressed; });
        if (grid->RowHeight(1) == 0) --HiddenRowCount;
        grid->RemoveItem(1);
    };
    const auto withGridState = [&] {
        return QStringLiteral("\r\nRow.Col=%1.%2 Rows.Cols=%3.%4\r\nstatus=%5")
            .arg(grid->Row())
            .arg(grid->Col())
            .arg(grid->Rows())
            .arg(grid->Cols())
            .arg(status);
    };
    chain(u"AddItemToFlexGrid", withGridState, [&] {
        const qint32 number = recordNumberOfRow(grid->Rows() - 1) + 1;
        const QStringList cells =
            QStringList{QString::number(number)} + liveGridCells(timestamp, dataForDisplay, dataType);
        status = QStringLiteral("About to .AddItem");
        grid->AddItem(cells);
        status = QStringLiteral(".AddItem completed OK");

        status = QStringLiteral("Checking to see if we can remove a row...");
        if (grid->Rows() - grid->FixedRows() == 2 && recordNumberOfRow(1) == 0) {
            status = QStringLiteral("Going to .RemoveItem");
            removeFirstRow();
        }
        ++counters_.totalRecords;

        const int last = grid->Rows() - 1;
        if (const std::optional<QColor> color = liveRowColor(dataType)) SetRowForeColor(grid, last, *color);
        if (last > 1 && grid->TextMatrix(last, 0).size() > grid->TextMatrix(last - 1, 0).size())
            fitRecordNumberColumn(number);

        if (Tag() == kLiveDataTag) {
            updateRecSet();
            MaxLiveDataRecords = liveRecordCap();
            const bool paused = isPaused();
            if (grid->Rows() - grid->FixedRows() > MaxLiveDataRecords) {
                status = paused ? QStringLiteral("Going to .RemoveItem(1) due to PAUSE")
                                : QStringLiteral("Going to .RemoveItem(1) due to PLAY");
                // The grid keeps its current cell on the same record as the rows move up.
                removeFirstRow();
            }
            if (!paused) showNewestLiveRow();
            updateRecSet();
        }
        status = QStringLiteral("All done, triggering MSFlexGrid1_Change event");
        MSFlexGrid1_Change();
    });
}

// ---- Live batches ----

void FileViewer::showLiveRecords(const QList<LiveAppend::Record>& records) {
    chain(u"flushLiveBatch", [&] {
        if (DataViewStyle == 1) {
            flushLiveText(records);
            flushLiveGrid(records);
        } else {
            flushLiveGrid(records);
            flushLiveText(records);
        }
    });
}

// The text view as the records one by one leave it: each record first drops as many characters from the start as
// its lines bring once the cap would be passed, then appends its lines. The drops always take the start of the
// text followed by everything appended, so they add up to one cut of that joined text.
void FileViewer::flushLiveText(const QList<LiveAppend::Record>& records) {
    chain(u"AddItemToTextBox", [&] {
        const qint64 before = textLength(Text1);
        qint64 length = before;
        qint64 dropped = 0;
        for (const LiveAppend::Record& r : records) {
            const qint64 size = r.lines.size();
            if (length + size > kTextViewCap) {
                const qint64 drop = qMin(size, length);
                dropped += drop;
                length -= drop;
            }
            length += size;
        }
        // Only the lines that stay are appended: the drops past the present text take the first records' lines.
        qint64 skip = qMax<qint64>(0, dropped - before);
        QString appended;
        appended.reserve(qsizetype(length - qMax<qint64>(0, before - dropped)));
        for (const LiveAppend::Record& r : records) {
            if (skip >= r.lines.size()) {
                skip -= r.lines.size();
                continue;
            }
            appended += QStringView(r.lines).mid(qsizetype(skip));
            skip = 0;
        }
        dropped = qMin(dropped, before);
        const TextSelection selected = selectionOf(Text1);
        const int vertical = Text1->verticalScrollBar()->value();
        const int horizontal = Text1->horizontalScrollBar()->value();
        // The one text change the Edit commands hear of is the append's.
        const QTextCursor end = appendAtEnd(Text1, appended, int(dropped));
        TextSelection wanted = selected;
        if (dropped > 0) {
            const qint64 start = selected.start - dropped;
            wanted = start < 0 ? TextSelection{} : TextSelection{int(start), selected.length};
        }
        const bool paused = isPaused();
        if (!paused && Text1->isVisibleTo(this)) {
            Text1->setTextCursor(end);
            return;
        }
        if (!paused) textCaretToEnd_ = true;
        const QTextCursor now = Text1->textCursor();
        if (now.anchor() != wanted.start || now.position() != wanted.start + wanted.length) select(Text1, wanted);
        if (paused) {
            Text1->verticalScrollBar()->setValue(vertical);
            Text1->horizontalScrollBar()->setValue(horizontal);
        }
    });
}

// The grid as the records one by one leave it: each is appended and, past the cap, the first row goes; so the
// rows that stay are the last ones of the grid's rows followed by the records, and only those are inserted.
void FileViewer::flushLiveGrid(const QList<LiveAppend::Record>& records) {
    FlexGrid* grid = MSFlexGrid1;
    qsizetype first = 0;
    // The grid's empty first row goes with the first record, as one record at a time does it.
    if (grid->Rows() - grid->FixedRows() == 1 && recordNumberOfRow(1) == 0) {
        const LiveAppend::Record& r = records.first();
        AddItemToFlexGrid(r.timestamp, r.dataForDisplay, r.dataType);
        first = 1;
    }
    const qsizetype count = records.size() - first;
    if (count <= 0) return;
    chain(u"AddItemToFlexGrid", [&] {
        // What is in view mostly moves up a few rows: its pixels are moved, not drawn again.
        grid->changeRowsKeepingPixels([&] {
            MaxLiveDataRecords = liveRecordCap();
            const qint32 cap = MaxLiveDataRecords;
            const bool paused = isPaused();
            const qint64 rows = grid->Rows() - grid->FixedRows();
            const qint64 kept = rows >= cap ? rows : qMin<qint64>(rows + count, cap);
            const qint64 removed = rows + count - kept;
            const qint64 removedRows = qMin(removed, rows);       // rows of the grid that go
            const qsizetype skipped = qsizetype(removed - removedRows);  // records that would come and go

            qint32 number = recordNumberOfRow(grid->Rows() - 1);
            QString previousNumber = grid->TextMatrix(grid->Rows() - 1, 0);
            qint32 widest = 0;  // the last record whose number is longer than the one before it
            QList<QStringList> added;
            added.reserve(count - skipped);
            for (qsizetype i = 0; i < count; ++i) {
                const QString text = QString::number(++number);
                if (text.size() > previousNumber.size()) widest = number;
                previousNumber = text;
                if (i >= skipped) {
                    const LiveAppend::Record& r = records[first + i];
                    added.append(QStringList{text} + liveGridCells(r.timestamp, r.dataForDisplay, r.dataType));
                }
            }
            grid->AddItems(added);
            const int firstAdded = grid->Rows() - int(added.size());
            for (qsizetype i = 0; i < added.size(); ++i)
                if (const auto color = liveRowColor(records[first + skipped + i].dataType))
                    SetRowForeColor(grid, firstAdded + int(i), *color);
            if (removedRows > 0) {
                for (int r = 1; r <= removedRows; ++r)
                    if (grid->RowHeight(r) == 0) --HiddenRowCount;
                // The current cell stays on its record as the rows move up.
                const bool suppressed = suppressRowColChangeEvents;
                suppressRowColChangeEvents = true;
                const auto restore = qScopeGuard([&] { suppressRowColChangeEvents = suppressed; });
                grid->RemoveItems(1, int(removedRows));
            }
            counters_.totalRecords += qint32(count);
            if (widest > 0) fitRecordNumberColumn(widest);
            updateRecSet();
            if (!paused) showNewestLiveRow();
            updateRecSet();
        });
        // Outside the grid's change: the status texts and controls it updates are not the grid's, and an error box
        // it may show must find the grid drawing again.
        MSFlexGrid1_Change();
    });
}

// The rows that fit are counted in the view as it is now: a wider number column, or a column the user widened,
// may just have brought a horizontal scroll bar, which takes a row's room.
void FileViewer::showNewestLiveRow() {
    FlexGrid* grid = MSFlexGrid1;
    grid->ensureLaidOut();
    grid->setTopRow(qMax(1, grid->Rows() - grid->pageRows()));
}

LiveBatch::LiveBatch(FileViewer* viewer) : viewer_(viewer) {
    if (viewer_) viewer_->beginLiveBatch();
}

LiveBatch::~LiveBatch() {
    if (!viewer_) return;
    try {
        viewer_->endLiveBatch();
    } catch (const QmError& e) {
        ShowErrorMsg(viewer_, e, app::AppTitle, u"LiveBatch");
    }
}

void LiveBatch::flush() {
    if (viewer_) viewer_->flushLiveBatch();
}

void FileViewer::clearDataViewer() {
    // Records not shown yet were taken before the clear.
    liveAppend_.dropKept();
    Text1->clear();
    clearDataViewerGrid();
}

void FileViewer::clearDataViewerGrid() {
    MSFlexGrid1->Clear();
    initFlexGrid();
    loadLngResource(app::CurrentLanguage);
    updateRecSet();
    MSFlexGrid1_Change();
}

bool FileViewer::isPaused() const { return host_->isMenuChecked(QStringLiteral("mnuVLPause")); }

}  // namespace qm
