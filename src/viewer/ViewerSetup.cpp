// The viewer's grid and text box set-up: fonts by kind, the seven columns with their headings and widths,
// caption and Tag, the view style, whole-row and whole-column selection and the grid's pop-up menu; the window's
// MDI frame and its closing.
#include "viewer/FileViewer.h"

#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/Paths.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "viewer/FlexGrid.h"
#include "viewer/FontString.h"
#include "viewer/TextMetrics.h"

#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>

namespace qm {

namespace {
constexpr int kGridColumns = 7;
constexpr int kSavedWidthCount = 6;  // columns 1 to 6
// Twips between the last column and the grid's right edge.
constexpr int kLastColumnMarginPx = 6;

int textWidth(const QFont& font, QChar c, int count) { return textWidthTwips(font, QString(count, c)); }

// Widths of columns 1 to 6 before any setting: the time stamp, then hex, names, message and data.
QList<int> defaultColumnWidths(const QFont& font) {
    return {textWidthTwips(font, TimestampMs() + QStringLiteral("XXX")),
            textWidth(font, QLatin1Char('F'), 19),
            textWidth(font, QLatin1Char('F'), 7),
            textWidth(font, QLatin1Char('F'), 7),
            textWidth(font, QLatin1Char('F'), 19),
            textWidth(font, QLatin1Char('F'), 19)};
}

// A saved width: a whole number of twips, or nothing when the item is missing or not a sensible number.
std::optional<int> savedWidth(const QStringList& items, int index) {
    constexpr qint64 kMaxWidth = 1000000;
    const std::optional<qint64> value = keys::storedWholeNumber(items.value(index));
    if (!value || *value < 0 || *value > kMaxWidth) return std::nullopt;
    return int(*value);
}
}  // namespace

qint32 rowsPerPageFrom(float rows) {
    // Halves go to the even number, so a whole odd count loses a row: 11.0 gives 10.
    return qint32(std::nearbyint(rows - 0.5f));
}

void FileViewer::loadLngResource(const QString& languageCode) {
    chain(u"loadLngResource", [&] {
        if (CurrentFileName.isEmpty()) {
            if (windowTitle().isEmpty()) setWindowTitle(LoadResString(languageCode, 1026));
            // Only the live viewer takes in live records; a script listing has no file name either.
            if (viewerMode == qmLiveData) setControlTag(this, kLiveDataTag);
        } else if (windowTitle().isEmpty() || viewerMode == qmTextEditor) {
            setWindowTitle(fileCaption(languageCode));
        }
        MSFlexGridLoadHeadings(languageCode);
    });
}

void FileViewer::MSFlexGridLoadHeadings(const QString& languageCode) {
    chain(u"MSFlexGridLoadHeadings", [&] {
        for (int c = 1; c < MSFlexGrid1->Cols(); ++c)
            MSFlexGrid1->setTextMatrix(0, c, LoadResString(languageCode, 1026 + c, 1));
    });
}

void FileViewer::setDataViewerStyle(int viewStyle) {
    // The style is the bus views' choice of grid or text; the text editor and the script listing show their text,
    // whichever of them is active when the style is set.
    if (viewerMode != qmLiveData && viewerMode != qmLogFile) return;
    MSFlexGrid1->setVisible(viewStyle == 0);
    StatusBar1->setVisible(MSFlexGrid1->isVisibleTo(this));
    if (viewStyle == 0) host_->EnableCtrlNavigationControls(MSFlexGrid1, false);
    Text1->setVisible(viewStyle == 1);
    if (viewStyle == 1 && textCaretToEnd_) {
        Text1->moveCursor(QTextCursor::End);
        textCaretToEnd_ = false;
    }
    if (viewStyle == 1) {
        host_->EnableCtrlNavigationControls(Text1, false);
        host_->EnableAutoFilter(false);
    }
}

void FileViewer::initTextbox() {
    chain(u"initTextbox", [&] {
        SetFont(Text1, GetSetting(textBoxFontKey(), getDefaultDataViewerFont()));
        if (isVisible()) Text1->setGeometry(rect());
        Text1->setEnabled(true);
        Text1->setReadOnly(true);
        // Appended live and log lines are no edits to undo; an undo history would grow with every record.
        Text1->setUndoRedoEnabled(viewerMode == qmTextEditor);
        setControlTag(Text1, kDataViewerTag);
        Text1->clear();
    });
}

void FileViewer::initFlexGrid() {
    chain(u"initFlexGrid", [&] {
        counters_ = ViewerCounters{};
        FlexGrid* grid = MSFlexGrid1;
        SetFont(grid, GetSetting(gridFontKey(), getDefaultDataViewerFont()));
        setControlTag(grid, kDataViewerTag);
        grid->setRows(2);
        grid->setCols(kGridColumns);
        rememberedColWidths = QList<qint32>(grid->Cols() + 1, 0);
        HiddenRowCount = 0;
        fitRecordNumberColumn(1);

        // Saved widths first; an item that is missing or no number keeps its column's default width.
        const QList<int> defaults = defaultColumnWidths(grid->font());
        QStringList defaultList;
        for (int w : defaults) defaultList.append(QString::number(w));
        const QStringList saved = GetSetting(QStringLiteral("AppWindow") + objectName() + QStringLiteral("ColWidths"),
                                             defaultList.join(QLatin1Char(',')))
                                      .split(QLatin1Char(','));
        for (int c = 1; c <= kSavedWidthCount; ++c)
            grid->setColWidth(c, savedWidth(saved, c - 1).value_or(defaults[c - 1]));

        grid->setColAlignment(0, Qt::AlignCenter);
        for (int c = 1; c <= kSavedWidthCount; ++c) {
            grid->setColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
            if (const auto width = keys::AppGridWidthCol.read(c)) grid->setColWidth(c, int(*width));
        }
        if (isVisible()) {
            const int statusHeight = StatusBar1->sizeHint().height();
            grid->setGeometry(0, 0, width(), qMax(0, height() - statusHeight));
            grid->ensureLaidOut();
        }
        AutoReSizeLastColumn();

        lvw_AutoFilter->clear();
        lvw_AutoFilter->setColumnCount(1);
        lvw_AutoFilter->setHeaderLabels({QStringLiteral("AutoFilter")});
        lvw_AutoFilter->setColumnWidth(0, twipsToPixelsX(int(lvw_AutoFilter_SetWidth(1))));
        Tmr_ColWidthChecker->stop();
    });
}

void FileViewer::fitRecordNumberColumn(qint32 recordNumber) {
    const int characters = qMax(4, int(QString::number(recordNumber).size()) + 1);
    MSFlexGrid1->setColWidth(0, MSFlexGrid1->numberColumnWidthFor(QString(characters, QLatin1Char('8'))));
}

qint32 FileViewer::getRowsPerPage() const {
    const FlexGrid* grid = MSFlexGrid1;
    const int h = int(std::lround(scrollBarExtentPixels(grid) * twipsPerPixel(Qt::Horizontal)));
    float rows = float(grid->Height() - (h + 20)) / float(qMax(1, grid->RowHeight(0)));
    if (!isHScrollBarShown()) rows += 1;
    return rowsPerPageFrom(rows);
}

bool FileViewer::isHScrollBarShown() const {
    const FlexGrid* grid = MSFlexGrid1;
    qint64 sum = 0;
    for (int c = 0; c < grid->Cols(); ++c) {
        if (!grid->ColIsVisible(c)) return true;
        sum += grid->ColWidth(c);
    }
    return grid->Cols() >= 2 && sum >= grid->Width() - 4 * twipsPerPixel(Qt::Horizontal);
}

void FileViewer::AutoReSizeLastColumn() {
    chain(u"AutoReSizeLastColumn", [&] {
        FlexGrid* grid = MSFlexGrid1;
        const int last = grid->Cols() - 1;
        const int left = grid->ColPos(last);
        const int rightEdge = grid->ColWidth(last) + left;
        const double margin = kLastColumnMarginPx * twipsPerPixel(Qt::Horizontal);
        const double v = std::lround(scrollBarExtentPixels(grid) * twipsPerPixel(Qt::Vertical));
        // A vertical scroll bar that is always shown takes its width also while the records fit.
        const double steadyBar = grid->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ? v : 0;
        double newWidth = 0;
        if (counters_.totalRecords > counters_.pageSize) {
            if (grid->Width() > rightEdge) newWidth = grid->Width() - v - left - margin;
        } else if (grid->Width() != rightEdge) {
            newWidth = grid->Width() - steadyBar - left - margin;
        }
        const int rounded = int(std::lround(newWidth));
        if (rounded > 0) grid->setColWidth(last, rounded);
    });
}

void FileViewer::SelectRange(int kind, qint32 first, qint32 last) {
    chain(u"SelectRange", [&] {
        FlexGrid* grid = MSFlexGrid1;
        switch (kind) {
        case 0:
            grid->setRow(first);
            grid->setCol(1);
            grid->setColSel(grid->Cols() - 1);
            grid->setRowSel(last);
            break;
        case 1:
            grid->setCol(first);
            grid->setRow(1);
            grid->setRowSel(grid->Rows() - 1);
            grid->setColSel(last);
            break;
        case 2:
            grid->setRow(1);
            grid->setCol(1);
            grid->setColSel(grid->Cols() - 1);
            grid->setRowSel(grid->Rows() - 1);
            break;
        default:
            break;
        }
    });
}

void FileViewer::MSFlexGridPopupMenu(FlexGrid* grid, bool atMouse, int x, int y) {
    chain(u"MSFlexGridPopupMenu", [&] {
        const struct {
            const char* name;
            bool visible;
        } items[] = {{"mnuPCut", false},    {"mnuPCopy", true},    {"mnuPPaste", false},
                     {"mnuPsep1", true},    {"mnuPInsert", false}, {"mnuPDelete", false},
                     {"mnuPsep2", false},   {"mnuPSelectAll", true}, {"mnuPDetails", true}};
        for (const auto& item : items) host_->setMenuVisible(QString::fromLatin1(item.name), -1, item.visible);
        QPoint at(x, y);
        if (!atMouse) {
            // The current cell's lower right corner.
            const int col = grid->Col(), row = grid->Row();
            at = grid->pos() + QPoint(twipsToPixelsX(grid->ColPos(col) + grid->ColWidth(col)),
                                      twipsToPixelsY(grid->RowPos(row) + grid->RowHeight(row)));
        }
        host_->showPopupMenu(QStringLiteral("mnuPopup"), this, at);
    });
}

QMdiSubWindow* FileViewer::subWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

bool FileViewer::isMinimizedInArea() const {
    const QMdiSubWindow* sub = subWindow();
    return sub ? sub->isMinimized() : isMinimized();
}

void FileViewer::closeWindow() {
    if (QMdiSubWindow* sub = subWindow()) sub->close();
    else close();
}

QString FileViewer::textBoxFontKey() const {
    switch (viewerMode) {
    case qmLiveData: return QStringLiteral("AppFontLiveDataTextBox");
    case qmLogFile: return QStringLiteral("AppFontLogFileTextBox");
    case qmTextEditor: return QStringLiteral("AppFontTextEditor");
    default: return QStringLiteral("AppFontScriptViewer");
    }
}

QString FileViewer::gridFontKey() const {
    switch (viewerMode) {
    case qmLiveData: return QStringLiteral("AppFontLiveDataGrid");
    case qmLogFile: return QStringLiteral("AppFontLogFileDataGrid");
    case qmTextEditor: return QStringLiteral("AppFontTextEditor");
    default: return QStringLiteral("AppFontScriptViewer");
    }
}

float FileViewer::lvw_AutoFilter_SetWidth(qint16 column) {
    return chain(u"lvw_AutoFilter_SetWidth",
                 [&] { return float(qMax(MSFlexGrid1->ColWidth(column), kAutoFilterListMinWidth)); });
}

}  // namespace qm
