// The viewer's housekeeping: hiding the grid behind a placeholder during bulk changes, colouring a row,
// the record numbers of the visible rows and the window's status bar.
#include "viewer/FileViewer.h"

#include "frame/core/ByteText.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "viewer/FlexGrid.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>

namespace qm {

namespace {
const QString kPlaceHolderName = QStringLiteral("ctlPlaceHolder1");

QString cellText(int row, int col) { return QString::number(row) + QLatin1Char('.') + QString::number(col); }
}  // namespace

void FileViewer::HideFlexGrid() {
    chain(u"HideFlexGrid", [&] {
        // A second call before ShowFlexGrid reuses the placeholder that stands already.
        auto* placeHolder = findChild<QLabel*>(kPlaceHolderName, Qt::FindDirectChildrenOnly);
        if (!placeHolder) {
            placeHolder = new QLabel(this);
            placeHolder->setObjectName(kPlaceHolderName);
        }
        placeHolder->setGeometry(MSFlexGrid1->geometry());
        placeHolder->setBackgroundRole(QPalette::Window);
        placeHolder->setAutoFillBackground(true);
        placeHolder->setFrameStyle(QFrame::Box | QFrame::Plain);
        placeHolder->setLineWidth(1);
        placeHolder->show();
        if (MSFlexGrid1->isVisibleTo(this)) MSFlexGrid1->hide();
    });
}

void FileViewer::ShowFlexGrid() {
    chain(u"ShowFlexGrid", [&] {
        MSFlexGrid1->show();
        MSFlexGrid1->setFocus();
        delete findChild<QLabel*>(kPlaceHolderName, Qt::FindDirectChildrenOnly);
    });
}

void FileViewer::SetRowForeColor(FlexGrid* grid, qint32 row, const QColor& color) {
    chain(u"SetRowForeColor", [&] {
        // The cells are coloured in place, so the current cell and the selection stay as the user left them.
        suppressRowColChangeEvents = true;
        try {
            grid->setRowForeColor(row, color);
        } catch (...) {
            suppressRowColChangeEvents = false;
            throw;
        }
        suppressRowColChangeEvents = false;
    });
}

void FileViewer::MSFlexGrid1_Change() {
    try {
        UpdateStatusBarStats(MSFlexGrid1);
        host_->EnableCtrlNavigationControls(MSFlexGrid1, false);
    } catch (const QmError& e) {
        ShowErrorMsg(this, e, app::AppTitle, u"MSFlexGrid1_Change");
    }
}

qint32 FileViewer::recordNumberOfRow(qint32 row) const {
    if (row < 0 || row >= MSFlexGrid1->Rows()) return 0;
    const QString text = MSFlexGrid1->TextMatrix(row, 0);
    // The numbers the viewer writes itself are plain digits: read on every live record, so without the general
    // number reader.
    if (!text.isEmpty() && text.size() <= 9) {
        qint32 number = 0;
        for (const QChar c : text) {
            if (c < u'0' || c > u'9') return qint32(ValLeadingNumber(text));
            number = number * 10 + (c.unicode() - u'0');
        }
        return number;
    }
    return qint32(ValLeadingNumber(text));
}

void FileViewer::updateRecSet() {
    const FlexGrid* grid = MSFlexGrid1;
    counters_.previousTopRecord = counters_.topRecord;
    const int top = grid->TopRow();
    counters_.topRecord = recordNumberOfRow(top);
    const int bottom = qMin(top + counters_.pageSize - 1, grid->Rows() - 1);
    counters_.bottomRecord = recordNumberOfRow(bottom);
    counters_.selectedColumn = grid->ColSel();
    counters_.selectedRecord = recordNumberOfRow(grid->RowSel());
    showPlaceOnRecordBar();
}

QString FileViewer::statusPanelText(int panel) const {
    const QLabel* label = statusPanels_.value(panel - 1);
    return label ? label->text() : QString();
}

void FileViewer::setStatusPanel(int panel, const QString& text) {
    if (QLabel* label = statusPanels_.value(panel - 1)) label->setText(text);
}

void FileViewer::UpdateStatusBarStats(FlexGrid* grid) {
    chain(u"UpdateStatusBarStats", [&] {
        const int row = grid->Row(), col = grid->Col();
        const int rowSel = grid->RowSel(), colSel = grid->ColSel();
        QString cells = cellText(row, col);
        if (rowSel != row || colSel != col) cells += QLatin1Char('-') + cellText(rowSel, colSel);
        const ViewerCounters& c = counters_;
        if (app::DeveloperMode) {
            const qint32 visibleRows = c.bottomRecord - c.topRecord + (c.totalRecords >= 1 ? 1 : 0);
            setStatusPanel(1, QStringLiteral("Records:%1  Visible Rows:%2  TopRow:%3  BotRow:%4")
                                  .arg(c.totalRecords)
                                  .arg(visibleRows)
                                  .arg(c.topRecord)
                                  .arg(c.bottomRecord));
            setStatusPanel(2, QStringLiteral("Page size: ") + QString::number(c.pageSize));
            setStatusPanel(3, QStringLiteral("Pages: ") + QString::number(c.pageCount));
            setStatusPanel(4, QStringLiteral("CurrRec: ") + cellText(c.selectedRecord, c.selectedColumn));
            setStatusPanel(5, QStringLiteral("CurrentStart: ") + QString::number(c.currentStart));
            setStatusPanel(6, QStringLiteral("Row/Col: ") + cells);
            return;
        }
        setStatusPanel(1, cells);
        const QString number = grid->TextMatrix(row, 0);
        QString records = number.isEmpty() ? QString::number(c.totalRecords)
                                           : QString::number(recordNumberOfRow(row)) + QLatin1Char('/') +
                                                 QString::number(c.totalRecords);
        // A log's count says whether it covers the whole file or only the rows loaded from it.
        const bool logView = viewerMode == qmLogFile && FileIsIndexed;
        const qint64 hiddenInFile = autoFilter_.hiddenInFile();
        if (logView && hiddenInFile >= 0 && autoFilter_.filtering()) {
            if (hiddenInFile > 0) records += QStringLiteral("  (Hidden: %1 in the file)").arg(hiddenInFile);
        } else if (HiddenRowCount > 0) {
            records += logView ? QStringLiteral("  (Hidden: %1 of the loaded rows)").arg(HiddenRowCount)
                               : QStringLiteral("  (Hidden: %1)").arg(HiddenRowCount);
        }
        setStatusPanel(2, records);
    });
}

void FileViewer::showPlaceOnRecordBar() {
    QScrollBar* bar = MSFlexGrid1->recordBar();
    // A thumb held by the user stays where it is held.
    if (viewerMode != qmLogFile || !FileIsIndexed || bar->isSliderDown()) return;
    // Following the view is no move of the user's.
    const QSignalBlocker quiet(bar);
    bar->setRange(1, std::max(pager_.paged().count(), 1));
    bar->setPageStep(std::max(counters_.pageSize, 1));
    // The current record while it is in view; the wheel moves the view alone, and the bar goes with the view.
    const FlexGrid* grid = MSFlexGrid1;
    const int row = grid->RowIsVisible(grid->Row()) ? grid->Row() : grid->TopRow();
    bar->setValue(pager_.paged().placeNear(std::max(recordNumberOfRow(row), 1)));
}

}  // namespace qm
