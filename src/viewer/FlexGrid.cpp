#include "viewer/FlexGrid.h"

#include "frame/widgets/LocaleFont.h"
#include "frame/core/QmError.h"
#include "viewer/KeyCodes.h"
#include "viewer/TextMetrics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <unordered_map>

namespace qm {

namespace {
// Vertical room around the text of a row, in pixels.
constexpr int kRowPaddingPx = 4;

QTableWidgetItem* emptyHeaderItem() { return new QTableWidgetItem(QString()); }

// The mouse buttons in the grid's numbering: 1 left, 2 right, 4 middle.
int buttonMaskOf(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

// Both headers have set sizes (the heading row's height, the number column's width). Qt would otherwise measure
// the texts of up to two hundred sections each time the view lays itself out, which is after every appended
// row of a live view.
class FixedSizeHeader : public QHeaderView {
public:
    FixedSizeHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {}
    QSize sizeHint() const override {
        return orientation() == Qt::Vertical ? QSize(maximumWidth(), defaultSectionSize())
                                             : QSize(defaultSectionSize(), maximumHeight());
    }
};

// A data cell that knows whether it holds only what the grid draws itself: text, a colour and an alignment.
class GridCell final : public QTableWidgetItem {
public:
    explicit GridCell(const QString& text) : QTableWidgetItem(text) {}

    void setData(int role, const QVariant& value) override {
        QTableWidgetItem::setData(role, value);
        if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ForegroundRole &&
            role != Qt::TextAlignmentRole && role != Qt::ToolTipRole)
            plain_ = false;
    }
    bool plain() const { return plain_; }

private:
    bool plain_ = true;
};

// Draws a plain cell from its text laid out once, exactly as the style draws an item view's text (same places, pen,
// clip and background); everything else (a selected or current cell, text too wide for its cell, another style)
// the style draws itself. The live view moves every row up as records come and go, so the grid draws all its rows
// again a few times a second; laying each cell's text out anew was most of that. The layouts of the cells drawn
// last are kept, a few pages' worth.
class GridCellDelegate final : public QStyledItemDelegate {
public:
    explicit GridCellDelegate(QTableWidget* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!drawFromLayout(painter, option, index)) QStyledItemDelegate::paint(painter, option, index);
    }

private:
    bool drawFromLayout(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
        constexpr QStyle::State kStyled = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing;
        if ((option.state & kStyled) || option.direction != Qt::LeftToRight ||
            (option.features & QStyleOptionViewItem::WrapText))
            return false;
        const auto* cell = dynamic_cast<const GridCell*>(grid_->item(index.row(), index.column()));
        if (!cell || !cell->plain()) return false;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : grid_->style();
        if (!drawsItemsCommonly(style)) return false;

        const QVariant alignmentValue = cell->data(Qt::TextAlignmentRole);
        const Qt::Alignment alignment =
            alignmentValue.isValid() ? Qt::Alignment(alignmentValue.toInt()) : option.displayAlignment;
        const QRect textRect = cellTextRect(style, option, widget);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(option.direction);
        textOption.setAlignment(QStyle::visualAlignment(option.direction, alignment));
        const QTextLayout* layout = laidOut(cell, option.font, textRect.width(), textOption);
        if (!layout || layout->lineCount() != 1) return false;
        // Text wider than its cell is cut short with an ellipsis: the style's own drawing.
        if (layout->lineAt(0).naturalTextWidth() > textRect.width()) return false;

        painter->save();
        painter->setClipRect(option.rect);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
        QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active)) group = QPalette::Inactive;
        const QVariant foreground = cell->data(Qt::ForegroundRole);
        painter->setPen(foreground.canConvert<QBrush>() ? qvariant_cast<QBrush>(foreground).color()
                                                        : option.palette.color(group, QPalette::Text));
        const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment,
                                                 layout->boundingRect().size().toSize(), textRect);
        layout->draw(painter, QPointF(textRect.x(), placed.top()));
        painter->restore();
        return true;
    }

    // The styles whose item drawing is the common one; asked once per style, not per cell.
    bool drawsItemsCommonly(const QStyle* style) const {
        if (style != commonStyleAsked_) {
            const QByteArrayView styleClass(style->metaObject()->className());
            commonStyle_ = styleClass == "QFusionStyle" || styleClass == "QWindowsStyle";
            commonStyleAsked_ = style;
        }
        return commonStyle_;
    }

    // Where the style puts an item's text in `option.rect`, less its margins on both sides. The style's own
    // measure lays the text out; for an item with no icon or check box the result is the cell less fixed
    // insets, measured once per style.
    QRect cellTextRect(QStyle* style, const QStyleOptionViewItem& option, const QWidget* widget) const {
        if (style != insetsStyle_) {
            QStyleOptionViewItem probe(option);
            probe.rect = QRect(0, 0, 200, 40);
            probe.features = QStyleOptionViewItem::HasDisplay;
            probe.text = QStringLiteral("x");
            const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &probe, widget);
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
            insets_ = QMargins(text.left() + margin, text.top(), probe.rect.right() - text.right() + margin,
                               probe.rect.bottom() - text.bottom());
            insetsStyle_ = style;
        }
        return option.rect.marginsRemoved(insets_);
    }

    // The cell's text laid out as the style lays out an item's text for `width` pixels, in one line; none where
    // it runs over more than one. A cell is known by its address and its text, so a new cell at a gone one's
    // address never takes the gone one's layout unless it holds the same text.
    const QTextLayout* laidOut(const GridCell* cell, const QFont& font, int width, const QTextOption& option) const {
        const QString text = cell->text();
        const auto found = kept_.find(cell);
        if (found != kept_.end()) {
            const QTextLayout& layout = *found->second.layout;
            if (found->second.width == width && layout.text() == text && layout.font() == font &&
                layout.textOption().alignment() == option.alignment() &&
                layout.textOption().textDirection() == option.textDirection())
                return &layout;
        }
        if (text.contains(QLatin1Char('\n')) || text.contains(QChar::LineSeparator)) return nullptr;
        auto layout = std::make_unique<QTextLayout>(text, font);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, 0));
        }
        layout->endLayout();
        if (found == kept_.end() && kept_.size() >= kKeptLayouts) kept_.clear();
        Kept& slot = kept_[cell];
        slot.width = width;
        slot.layout = std::move(layout);
        return slot.layout.get();
    }

    // A few pages of cells: what a grid shows again as its rows move up.
    static constexpr size_t kKeptLayouts = 4096;
    struct Kept {
        int width = -1;
        std::unique_ptr<QTextLayout> layout;
    };

    QTableWidget* grid_;
    mutable const QStyle* commonStyleAsked_ = nullptr;
    mutable bool commonStyle_ = false;
    mutable const QStyle* insetsStyle_ = nullptr;
    mutable QMargins insets_;
    mutable std::unordered_map<const GridCell*, Kept> kept_;
};

}  // namespace

FlexGrid::FlexGrid(QWidget* parent) : QTableWidget(parent) {
    setItemDelegate(new GridCellDelegate(this));
    setHorizontalHeader(new FixedSizeHeader(Qt::Horizontal, this));
    setVerticalHeader(new FixedSizeHeader(Qt::Vertical, this));
    horizontalHeader()->setSectionsClickable(true);
    verticalHeader()->setSectionsClickable(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ContiguousSelection);
    setSelectionBehavior(SelectItems);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerItem);
    setWordWrap(false);
    // Tab leaves the grid for the next control, as it does everywhere else in the window.
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setMinimumSectionSize(1);
    // The corner above the number column is the fixed cell (0, 0); it takes part in the mouse events too.
    QWidget* corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* area : {viewport(), horizontalHeader()->viewport(), verticalHeader()->viewport(), corner}) {
        if (!area) continue;
        area->setMouseTracking(true);
        area->installEventFilter(this);
    }
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit Scroll(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit Scroll(); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        // The slider has moved already; the value still stands where the action started.
        if (action == QAbstractSlider::SliderSingleStepAdd || action == QAbstractSlider::SliderPageStepAdd)
            reportEdge(1);
        else if (action == QAbstractSlider::SliderSingleStepSub || action == QAbstractSlider::SliderPageStepSub)
            reportEdge(-1);
    });
    // Beside the grid's own bar, which takes no room while it is hidden: the view keeps its width.
    recordBar_ = new QScrollBar(Qt::Vertical, this);
    recordBar_->setObjectName(QStringLiteral("recordBar"));
    addScrollBarWidget(recordBar_, Qt::AlignTop);
    recordBar_->hide();
    connect(this, &QTableWidget::currentCellChanged, this, [this] { emit RowColChange(); });
    connect(this, &QTableWidget::itemSelectionChanged, this, [this] { emit SelChange(); });
    applyRowMetrics();
    setColWidth(0, pixelsToTwipsX(QFontMetrics(font()).horizontalAdvance(QStringLiteral("8888"))));
}

void FlexGrid::checkRow(int row) const {
    if (row < 0 || row >= Rows()) raiseError(err::SubscriptOutOfRange);
}

void FlexGrid::checkCol(int col) const {
    if (col < 0 || col >= Cols()) raiseError(err::SubscriptOutOfRange);
}

void FlexGrid::setRows(int rows) {
    if (rows < 1) raiseError(err::InvalidPropertyValue);
    const int first = rowCount();
    setRowCount(rows - 1);
    // A data row without a header item would show Qt's own row number in the number column.
    for (int r = first; r < rowCount(); ++r) setVerticalHeaderItem(r, emptyHeaderItem());
}

void FlexGrid::setCols(int cols) {
    if (cols < 1) raiseError(err::InvalidPropertyValue);
    const int first = columnCount();
    setColumnCount(cols - 1);
    for (int c = first; c < columnCount(); ++c) setHorizontalHeaderItem(c, emptyHeaderItem());
}

QString FlexGrid::TextMatrix(int row, int col) const {
    checkRow(row);
    checkCol(col);
    const QTableWidgetItem* it = row == 0 ? (col == 0 ? nullptr : horizontalHeaderItem(col - 1))
                                 : col == 0 ? verticalHeaderItem(row - 1)
                                            : item(row - 1, col - 1);
    return it ? it->text() : QString();
}

QTableWidgetItem* FlexGrid::cellItem(int row, int col) {
    checkRow(row);
    checkCol(col);
    if (row == 0 && col == 0) return nullptr;  // the corner holds no text
    if (row == 0) {
        if (!horizontalHeaderItem(col - 1)) setHorizontalHeaderItem(col - 1, emptyHeaderItem());
        return horizontalHeaderItem(col - 1);
    }
    if (col == 0) {
        if (!verticalHeaderItem(row - 1)) setVerticalHeaderItem(row - 1, emptyHeaderItem());
        return verticalHeaderItem(row - 1);
    }
    if (!item(row - 1, col - 1)) setItem(row - 1, col - 1, newCell(col, QString()));
    return item(row - 1, col - 1);
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text) {
    if (QTableWidgetItem* it = cellItem(row, col)) it->setText(text);
}

int FlexGrid::Row() const {
    const int r = currentRow();
    return r < 0 ? (rowCount() > 0 ? 1 : 0) : r + 1;
}

int FlexGrid::Col() const {
    const int c = currentColumn();
    return c < 0 ? (columnCount() > 0 ? 1 : 0) : c + 1;
}

void FlexGrid::setRow(int row) {
    checkRow(row);
    if (row == 0 || columnCount() == 0) return;
    setCurrentCell(row - 1, qMax(Col(), 1) - 1, QItemSelectionModel::ClearAndSelect);
}

void FlexGrid::setCol(int col) {
    checkCol(col);
    if (col == 0 || rowCount() == 0) return;
    setCurrentCell(qMax(Row(), 1) - 1, col - 1, QItemSelectionModel::ClearAndSelect);
}

// The selection is one rectangle with the current cell in one corner; RowSel and ColSel name the other.
int FlexGrid::RowSel() const {
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.size() != 1) return Row();
    const QTableWidgetSelectionRange& r = ranges.first();
    return (currentRow() == r.topRow() ? r.bottomRow() : r.topRow()) + 1;
}

int FlexGrid::ColSel() const {
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.size() != 1) return Col();
    const QTableWidgetSelectionRange& r = ranges.first();
    return (currentColumn() == r.leftColumn() ? r.rightColumn() : r.leftColumn()) + 1;
}

void FlexGrid::selectFromCurrentTo(int rowSel, int colSel) {
    if (rowCount() == 0 || columnCount() == 0) return;
    const int r0 = Row() - 1, c0 = Col() - 1;
    const int r1 = qMax(rowSel, 1) - 1, c1 = qMax(colSel, 1) - 1;
    if (currentRow() < 0) setCurrentCell(r0, c0, QItemSelectionModel::NoUpdate);
    const QModelIndex topLeft = model()->index(qMin(r0, r1), qMin(c0, c1));
    const QModelIndex bottomRight = model()->index(qMax(r0, r1), qMax(c0, c1));
    selectionModel()->select(QItemSelection(topLeft, bottomRight), QItemSelectionModel::ClearAndSelect);
}

void FlexGrid::setRowSel(int row) {
    checkRow(row);
    selectFromCurrentTo(row, ColSel());
}

void FlexGrid::setColSel(int col) {
    checkCol(col);
    selectFromCurrentTo(RowSel(), col);
}

int FlexGrid::TopRow() const {
    const int r = rowAt(0);
    return r < 0 ? 1 : r + 1;
}

void FlexGrid::setTopRow(int row) {
    checkRow(row);
    if (row == 0 || rowCount() == 0) return;
    // The scroll range follows the rows only after the view's pending layout has run.
    executeDelayedItemsLayout();
    int position = row - 1;
    if (verticalHeader()->hiddenSectionCount() > 0)
        for (int r = 0; r < row - 1; ++r) position -= isRowHidden(r) ? 1 : 0;
    verticalScrollBar()->setValue(position);
    // Rows removed above the view leave the value as it was, and the heading column would keep showing the old
    // rows' place: it follows the value here, so TopRow reads what the view shows.
    if (verticalScrollBar()->value() == position && verticalHeader()->offset() != verticalHeader()->sectionPosition(row - 1)) {
        verticalHeader()->setOffsetToSectionPosition(row - 1);
        viewport()->update();
    }
}

int FlexGrid::LeftCol() const {
    const int c = columnAt(0);
    return c < 0 ? 1 : c + 1;
}

void FlexGrid::setLeftCol(int col) {
    checkCol(col);
    if (col == 0) return;
    executeDelayedItemsLayout();
    horizontalScrollBar()->setValue(col - 1);
}

int FlexGrid::RowHeight(int row) const {
    checkRow(row);
    if (row == 0) return pixelsToTwipsY(horizontalHeader()->height());
    return isRowHidden(row - 1) ? 0 : pixelsToTwipsY(rowHeight(row - 1));
}

void FlexGrid::setRowHeight(int row, int twips) {
    checkRow(row);
    if (twips < 0) raiseError(err::InvalidPropertyValue);
    if (row == 0) {
        horizontalHeader()->setFixedHeight(qMax(1, twipsToPixelsY(twips)));
        return;
    }
    setRowHidden(row - 1, twips == 0);
    if (twips > 0) QTableWidget::setRowHeight(row - 1, qMax(1, twipsToPixelsY(twips)));
}

void FlexGrid::showAllRows() {
    const int heading = RowHeight(0);
    for (int r = 1; r < Rows(); ++r) setRowHeight(r, heading);
}

int FlexGrid::headingMarginsPx(const QHeaderView* header) const {
    return 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

int FlexGrid::headingTextWidthPx(int col) const {
    checkCol(col);
    return horizontalHeader()->fontMetrics().horizontalAdvance(TextMatrix(0, col)) +
           headingMarginsPx(horizontalHeader());
}

int FlexGrid::numberColumnWidthFor(const QString& text) const {
    return pixelsToTwipsX(verticalHeader()->fontMetrics().horizontalAdvance(text) + headingMarginsPx(verticalHeader()));
}

int FlexGrid::ColWidth(int col) const {
    checkCol(col);
    const int px = col == 0 ? numberColumnWidthPx_ : columnWidth(col - 1);
    // A width set in twips reads back as set while the column keeps the pixels it was given.
    const int requested = requestedColTwips_.value(col, -1);
    return requested >= 0 && twipsToPixelsX(requested) == px ? requested : pixelsToTwipsX(px);
}

void FlexGrid::setColWidth(int col, int twips) {
    checkCol(col);
    if (twips < 0) raiseError(err::InvalidPropertyValue);
    const int px = twipsToPixelsX(twips);
    if (requestedColTwips_.size() <= col) requestedColTwips_.resize(col + 1, -1);
    requestedColTwips_[col] = twips;
    if (col == 0) {
        numberColumnWidthPx_ = px;
        verticalHeader()->setFixedWidth(px);
    } else {
        setColumnWidth(col - 1, px);
    }
}

int FlexGrid::Width() const { return pixelsToTwipsX(width()); }
int FlexGrid::Height() const { return pixelsToTwipsY(height()); }

int FlexGrid::ColPos(int col) const {
    checkCol(col);
    const int left = frameWidth();
    return pixelsToTwipsX(col == 0 ? left : left + numberColumnWidthPx_ + columnViewportPosition(col - 1));
}

int FlexGrid::RowPos(int row) const {
    checkRow(row);
    const int top = frameWidth();
    return pixelsToTwipsY(row == 0 ? top : top + horizontalHeader()->height() + rowViewportPosition(row - 1));
}

QColor FlexGrid::cellForeColor(int row, int col) const {
    checkRow(row);
    checkCol(col);
    if (row > 0 && col > 0)
        if (const QTableWidgetItem* it = item(row - 1, col - 1); it && it->foreground().style() != Qt::NoBrush)
            return it->foreground().color();
    return palette().color(QPalette::Text);
}

QColor FlexGrid::CellForeColor() const { return cellForeColor(Row(), Col()); }

void FlexGrid::setCellForeColor(const QColor& color) {
    if (Row() == 0 || Col() == 0) return;
    cellItem(Row(), Col())->setForeground(color);
}

void FlexGrid::setRowForeColor(int row, const QColor& color) {
    checkRow(row);
    if (row == 0) return;
    for (int c = 1; c < Cols(); ++c) cellItem(row, c)->setForeground(color);
}

QTableWidgetItem* FlexGrid::newCell(int col, const QString& text) const {
    auto* it = new GridCell(text);
    it->setTextAlignment(colAlignment_.value(col, Qt::AlignLeft | Qt::AlignVCenter));
    return it;
}

void FlexGrid::setColAlignment(int col, Qt::Alignment alignment) {
    checkCol(col);
    if (col == 0) {
        verticalHeader()->setDefaultAlignment(alignment);
        return;
    }
    if (colAlignment_.size() <= col) colAlignment_.resize(col + 1, Qt::AlignLeft | Qt::AlignVCenter);
    colAlignment_[col] = alignment;
    for (int r = 0; r < rowCount(); ++r) cellItem(r + 1, col)->setTextAlignment(alignment);
}

bool FlexGrid::ColIsVisible(int col) const {
    checkCol(col);
    if (col == 0) return true;
    if (isColumnHidden(col - 1)) return false;
    const int x = columnViewportPosition(col - 1);
    return x + columnWidth(col - 1) > 0 && x < viewport()->width();
}

bool FlexGrid::RowIsVisible(int row) const {
    checkRow(row);
    if (row == 0) return true;
    if (isRowHidden(row - 1)) return false;
    const int y = rowViewportPosition(row - 1);
    return y + rowHeight(row - 1) > 0 && y < viewport()->height();
}

void FlexGrid::AddItem(const QStringList& cells) {
    const int r = rowCount();
    insertRow(r);
    setVerticalHeaderItem(r, new QTableWidgetItem(cells.value(0)));
    const int columns = columnCount();
    for (int c = 1; c <= columns; ++c) setItem(r, c - 1, newCell(c, cells.value(c)));
}

void FlexGrid::AddItems(const QList<QStringList>& rows) {
    if (rows.isEmpty()) return;
    const int first = rowCount();
    model()->insertRows(first, int(rows.size()));
    const int columns = columnCount();
    for (int i = 0; i < rows.size(); ++i) {
        const int r = first + i;
        setVerticalHeaderItem(r, new QTableWidgetItem(rows[i].value(0)));
        for (int c = 1; c <= columns; ++c) setItem(r, c - 1, newCell(c, rows[i].value(c)));
    }
}

void FlexGrid::RemoveItems(int row, int count) {
    if (count <= 0) return;
    checkRow(row);
    if (row == 0 || count >= rowCount() || row - 1 + count > rowCount()) raiseError(err::InvalidCall);
    const bool autoScrolls = hasAutoScroll();
    setAutoScroll(false);
    model()->removeRows(row - 1, count);
    setAutoScroll(autoScrolls);
}

void FlexGrid::AddItem(const QString& tabSeparatedCells) { AddItem(tabSeparatedCells.split(QLatin1Char('\t'))); }

void FlexGrid::RemoveItem(int row) {
    checkRow(row);
    if (row == 0 || rowCount() <= 1) raiseError(err::InvalidCall);
    // Removing the current row moves the current cell to its neighbour; that must not scroll the view.
    const bool autoScrolls = hasAutoScroll();
    setAutoScroll(false);
    removeRow(row - 1);
    setAutoScroll(autoScrolls);
}

namespace {
// What the pixels of a grid's view show, as far as a change of rows may keep them.
struct ShownRows {
    int first = -1;  // the rows in view, -1 for none
    int last = -1;
    int top = 0;     // the first one's top and the last one's bottom in the view
    int bottom = 0;
    int leftOffset = 0;
    int width = 0;   // of all columns
    QModelIndex current;
    QItemSelection selection;
    int rowHeadingsTop = 0;  // where the first shown row's heading stands
};

ShownRows shownRowsOf(const QTableView& grid) {
    ShownRows shown;
    const QWidget* area = grid.viewport();
    shown.leftOffset = grid.horizontalHeader()->offset();
    shown.width = grid.horizontalHeader()->length();
    shown.current = grid.currentIndex();
    shown.selection = grid.selectionModel() ? grid.selectionModel()->selection() : QItemSelection();
    shown.first = grid.rowAt(0);
    if (shown.first < 0) return shown;
    const int below = grid.rowAt(area->height() - 1);
    shown.last = below < 0 ? grid.model()->rowCount() - 1 : below;
    shown.top = grid.rowViewportPosition(shown.first);
    shown.bottom = grid.rowViewportPosition(shown.last) + grid.rowHeight(shown.last);
    shown.rowHeadingsTop = grid.verticalHeader()->sectionViewportPosition(shown.first);
    return shown;
}

// What a scroll bar draws, besides its place.
struct BarLook {
    bool enabled = false;
    int minimum = 0, maximum = 0, value = 0, pageStep = 0;
    bool operator==(const BarLook&) const = default;
};

BarLook lookOf(const QScrollBar& bar) {
    return {bar.isEnabled(), bar.minimum(), bar.maximum(), bar.value(), bar.pageStep()};
}

// Where each part stands in `grid`; an empty place for a part not shown.
template <std::size_t N>
std::array<QRect, N> placesOf(const QWidget& grid, QWidget* const (&parts)[N]) {
    std::array<QRect, N> places;
    for (std::size_t i = 0; i < N; ++i)
        if (parts[i]->isVisible()) places[i] = QRect(parts[i]->mapTo(&grid, QPoint()), parts[i]->size());
    return places;
}

// Keeps `part` from drawing, or lets it draw again without asking it to. The view turns its headings' drawing off
// and on again while it lays out its rows, which would turn a held part's drawing on with it; a part held with
// the force flag is left as it is.
void holdDrawing(QWidget* part, bool hold) {
    part->setAttribute(Qt::WA_ForceUpdatesDisabled, hold);
    const QWidget* parent = part->parentWidget();
    part->setAttribute(Qt::WA_UpdatesDisabled, hold || (parent && !parent->updatesEnabled()));
}

// `index` after the rows above it moved up by `removed`; invalid once its row went.
QModelIndex movedUp(const QModelIndex& index, int removed) {
    if (!index.isValid() || index.row() < removed) return {};
    return index.model()->index(index.row() - removed, index.column());
}

// Whether a part had a child at any time while it was watched. Qt skips the scroll of a widget whose drawing is off
// only while the widget has no children; with one (a tool-tip shown from the part is a window parented to it until
// it is deleted) the view moves the part's pixels itself as the rows scroll, and they must not be moved again.
class ChildWatch final : public QObject {
public:
    explicit ChildWatch(QWidget* part) : part_(part), seen_(!part->children().isEmpty()) {
        part_->installEventFilter(this);
    }
    ~ChildWatch() override { part_->removeEventFilter(this); }
    ChildWatch(const ChildWatch&) = delete;
    ChildWatch& operator=(const ChildWatch&) = delete;

    bool seen() const { return seen_ || !part_->children().isEmpty(); }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) seen_ = true;
        return false;
    }

private:
    QWidget* part_;
    bool seen_;
};

// Moves what `area` shows by `dy` and has the strips above `top` and from `bottom` on drawn again.
void scrollKeepingRows(QWidget* area, int dy, int top, int bottom) {
    area->scroll(0, dy);
    if (top > 0) area->update(QRect(0, 0, area->width(), top));
    if (bottom < area->height()) area->update(QRect(0, bottom, area->width(), area->height() - bottom));
}
}  // namespace

void FlexGrid::changeRowsKeepingPixels(const std::function<void()>& change) {
    QWidget* const area = viewport();
    QHeaderView* const columnHeadings = horizontalHeader();
    QHeaderView* const rowHeadings = verticalHeader();
    QScrollBar* const bars[] = {verticalScrollBar(), horizontalScrollBar()};
    // The view's own drawing of the change is held back: it asks to draw its rows, their headings and the scroll
    // bars again whenever the rows or the current cell move, though most of what they show stays as it was. Each is
    // brought up to date below, only where what it shows changed. Parents come before their children: a part let
    // go draws again only once its parent does.
    QWidget* const held[] = {area, rowHeadings->viewport(), columnHeadings->viewport(), bars[0]->parentWidget(),
                             bars[1]->parentWidget(), bars[0], bars[1]};
    if (!area->isVisible() ||
        std::any_of(std::begin(held), std::end(held), [](const QWidget* part) { return !part->updatesEnabled(); })) {
        change();
        return;
    }
    executeDelayedItemsLayout();
    const ShownRows before = shownRowsOf(*this);
    const auto placesBefore = placesOf(*this, held);
    const BarLook barsBefore[] = {lookOf(*bars[0]), lookOf(*bars[1])};
    // What the change did to the rows: taken from the top, appended, or anything else.
    int removed = 0;
    bool otherChange = false;
    bool columnHeadingsChanged = false;
    QList<QMetaObject::Connection> watches;
    QAbstractItemModel* rows = model();
    const auto takenFromTop = [&](const QModelIndex&, int from, int to) {
        if (from == 0) removed += to - from + 1;
        else otherChange = true;
    };
    watches << connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, takenFromTop);
    watches << connect(rows, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex&, int, int to) {
        if (to != rows->rowCount() - 1) otherChange = true;
    });
    // New rows come after every row there was; a row in view that stays must keep its cells, its heading and its
    // height.
    const auto inViewRowsTouched = [&](int from, int to) {
        if (before.first >= 0 && from <= before.last - removed && to >= before.first - removed) otherChange = true;
    };
    watches << connect(rows, &QAbstractItemModel::dataChanged, this,
                       [&](const QModelIndex& from, const QModelIndex& to) { inViewRowsTouched(from.row(), to.row()); });
    watches << connect(rows, &QAbstractItemModel::headerDataChanged, this, [&](Qt::Orientation o, int from, int to) {
        if (o == Qt::Vertical) inViewRowsTouched(from, to);
        else columnHeadingsChanged = true;
    });
    watches << connect(rowHeadings, &QHeaderView::sectionResized, this,
                       [&](int row, int, int) { inViewRowsTouched(row, row); });
    const auto anyOther = [&] { otherChange = true; };
    watches << connect(rows, &QAbstractItemModel::layoutChanged, this, anyOther);
    watches << connect(rows, &QAbstractItemModel::modelReset, this, anyOther);
    watches << connect(rows, &QAbstractItemModel::columnsInserted, this, anyOther);
    watches << connect(rows, &QAbstractItemModel::columnsRemoved, this, anyOther);
    const auto columnsChanged = [&] { columnHeadingsChanged = true; };
    watches << connect(columnHeadings, &QHeaderView::sectionResized, this, columnsChanged);
    watches << connect(columnHeadings, &QHeaderView::sectionMoved, this, columnsChanged);
    watches << connect(columnHeadings, &QHeaderView::sectionCountChanged, this, columnsChanged);
    ChildWatch areaChildren(area), rowHeadingsChildren(rowHeadings->viewport());
    for (QWidget* part : held) holdDrawing(part, true);
    std::exception_ptr failed;
    try {
        change();
        executeDelayedItemsLayout();
    } catch (...) {
        failed = std::current_exception();
    }
    for (QWidget* part : held) holdDrawing(part, false);
    for (const auto& watch : std::as_const(watches)) disconnect(watch);
    // A part that moved, changed its size, came or went left its old place undrawn: the whole grid is drawn.
    if (failed || placesOf(*this, held) != placesBefore) {
        update();
        for (QWidget* part : held) part->update();
        if (failed) std::rethrow_exception(failed);
        return;
    }
    for (int i = 0; i < 2; ++i)
        if (lookOf(*bars[i]) != barsBefore[i]) bars[i]->update();
    const ShownRows after = shownRowsOf(*this);
    if (columnHeadingsChanged || after.leftOffset != before.leftOffset || after.width != before.width)
        columnHeadings->viewport()->update();

    const int first = before.first - removed;  // the rows that were in view, where they are now
    const int last = before.last - removed;
    const bool focused = hasFocus() || area->hasFocus();
    // The selection's ranges hold persistent indexes, so they followed their cells, and lost them where rows went.
    const bool selectionStayed =
        before.selection == after.selection &&
        std::all_of(before.selection.cbegin(), before.selection.cend(), [](const auto& r) { return r.isValid(); });
    // The style draws a selection, a focus frame and a row under the mouse in ways that may depend on where they
    // stand, so those rows are drawn again in their new place.
    const bool selectionInView =
        std::any_of(after.selection.cbegin(), after.selection.cend(),
                    [&](const QItemSelectionRange& r) { return r.bottom() >= first && r.top() <= last; }) ||
        (focused && after.current.isValid() && after.current.row() >= first && after.current.row() <= last);
    // The current cell is drawn only while the grid has the focus: elsewhere, or with its row gone, it may move.
    const QModelIndex currentMoved = movedUp(before.current, removed);
    const bool currentStayed = after.current == currentMoved || !focused || !currentMoved.isValid() ||
                               currentMoved.row() < first || currentMoved.row() > last;
    const bool hoverShown = area->testAttribute(Qt::WA_Hover) && area->underMouse();
    bool rowsStayed = !otherChange && before.first >= removed && after.first >= 0 &&
                      after.leftOffset == before.leftOffset && after.width == before.width && currentStayed &&
                      selectionStayed && !selectionInView && !hoverShown;
    // The kept rows stand where they stood, only moved: their height together is as it was.
    const int top = rowsStayed ? rowViewportPosition(first) : 0;
    const int bottom = rowsStayed ? rowViewportPosition(last) + rowHeight(last) : 0;
    rowsStayed = rowsStayed && bottom - top == before.bottom - before.top;
    // The row headings move with their rows, beside them.
    const bool keepRowHeadings = rowsStayed && before.rowHeadingsTop == before.top &&
                                 rowHeadings->sectionViewportPosition(first) == top &&
                                 !rowHeadings->viewport()->underMouse() && !rowHeadingsChildren.seen();
    if (keepRowHeadings) scrollKeepingRows(rowHeadings->viewport(), top - before.top, top, bottom);
    else rowHeadings->viewport()->update();
    if (rowsStayed && !areaChildren.seen()) scrollKeepingRows(area, top - before.top, top, bottom);
    else area->update();
}

void FlexGrid::Clear() {
    clearContents();
    for (int r = 0; r < rowCount(); ++r) setVerticalHeaderItem(r, emptyHeaderItem());
    for (int c = 0; c < columnCount(); ++c) setHorizontalHeaderItem(c, emptyHeaderItem());
}

void FlexGrid::ensureLaidOut() {
    if (testAttribute(Qt::WA_PendingResizeEvent)) {
        setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent resized(size(), QSize());
        QCoreApplication::sendEvent(this, &resized);
    }
    executeDelayedItemsLayout();
    // The scroll ranges too: rows hidden or shown while the grid was not drawn leave them as they were.
    updateGeometries();
    // A scroll bar whose range came or went is shown or hidden, and the visible area shrinks or grows with it, only
    // once events run. Laid out again, the grid places its bars first and then sets the ranges for the area as it
    // now is; a bar that came may call for the other, hence at most twice.
    for (int pass = 0; pass < 2 && scrollBarsAwaitLayout(); ++pass) updateGeometries();
}

bool FlexGrid::scrollBarsAwaitLayout() const {
    const auto awaits = [this](const QScrollBar* bar, Qt::ScrollBarPolicy policy) {
        const bool needed = policy == Qt::ScrollBarAlwaysOn ||
                            (policy == Qt::ScrollBarAsNeeded && bar->minimum() < bar->maximum());
        // The bar stands in a frame of its own, which the grid shows or hides.
        return needed != bar->parentWidget()->isVisibleTo(this);
    };
    return awaits(horizontalScrollBar(), horizontalScrollBarPolicy()) ||
           awaits(verticalScrollBar(), verticalScrollBarPolicy());
}

void FlexGrid::showRecordBar(bool shown) {
    verticalScrollBar()->setVisible(!shown);
    recordBar_->setVisible(shown);
}

void FlexGrid::applyRowMetrics() {
    // Headings and record numbers are written in the grid's font, which the widths are measured in; the style
    // would otherwise give the headers a font of their own.
    horizontalHeader()->setFont(font());
    verticalHeader()->setFont(font());
    const int h = QFontMetrics(font()).height() + kRowPaddingPx;
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(h);
    horizontalHeader()->setFixedHeight(h);
}

void FlexGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) applyRowMetrics();
    QTableWidget::changeEvent(event);
}

void FlexGrid::reportEdge(int direction) {
    const QScrollBar* bar = verticalScrollBar();
    if ((direction > 0 && bar->value() >= bar->maximum()) || (direction < 0 && bar->value() <= bar->minimum()))
        emit ScrollPastEdge(direction);
}

int FlexGrid::pageRows() const {
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

int FlexGrid::shownRowsAfter(int row, int direction, int most) const {
    int shown = 0;
    for (int r = row + direction; r >= 1 && r < Rows() && shown < most; r += direction)
        shown += isRowHidden(r - 1) ? 0 : 1;
    return shown;
}

QModelIndex FlexGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if ((action != MovePageDown && action != MovePageUp) || rowCount() == 0 || columnCount() == 0)
        return QTableWidget::moveCursor(action, modifiers);
    // A page either way is as many shown rows as the view holds whole, from the current cell (row 1, column 1
    // while there is none), and stops at the last shown row there is.
    const QModelIndex current = currentIndex();
    const int row = rowAfterShownRows(current.isValid() ? current.row() + 1 : 1, action == MovePageDown ? 1 : -1,
                                      pageRows());
    return model()->index(row - 1, current.isValid() ? current.column() : 0);
}

int FlexGrid::rowAfterShownRows(int row, int direction, int count) const {
    for (int r = row + direction; count > 0 && r >= 1 && r < Rows(); r += direction) {
        if (isRowHidden(r - 1)) continue;
        row = r;
        --count;
    }
    return row;
}

void FlexGrid::keyPressEvent(QKeyEvent* event) {
    // Space selects nothing by itself; the window binds it with Shift and Ctrl to whole rows and columns.
    if (event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    const int key = event->key();
    const int direction = key == Qt::Key_Down || key == Qt::Key_PageDown ? 1
                          : key == Qt::Key_Up || key == Qt::Key_PageUp   ? -1
                                                                         : 0;
    if ((key == Qt::Key_PageDown || key == Qt::Key_PageUp) && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
        // A page that would end at the edge of the rows: the rows past it come in first, so the key moves a
        // whole page wherever it starts.
        if (shownRowsAfter(Row(), direction, pageRows()) < pageRows()) emit ScrollPastEdge(direction);
        QTableWidget::keyPressEvent(event);
        return;
    }
    const int row = currentRow(), top = verticalScrollBar()->value();
    QTableWidget::keyPressEvent(event);
    // A key that moved neither the current cell nor the view stands at the edge of the rows.
    if (direction == 0 || currentRow() != row || verticalScrollBar()->value() != top) return;
    reportEdge(direction);
    // Rows were brought in past the edge: the key goes on into them, as if they had been there.
    if (currentRow() != row || verticalScrollBar()->value() != top) QTableWidget::keyPressEvent(event);
}

void FlexGrid::wheelEvent(QWheelEvent* event) {
    const int top = verticalScrollBar()->value();
    QTableWidget::wheelEvent(event);
    const int turn = event->angleDelta().y();
    if (turn != 0 && verticalScrollBar()->value() == top) reportEdge(turn < 0 ? 1 : -1);
}

void FlexGrid::setToolTipText(const QString& text) {
    if (text == toolTipText_) return;
    toolTipText_ = text;
    // A tip on show follows at once; otherwise the next rest of the mouse shows it.
    if (QToolTip::isVisible()) {
        if (QWidget* area = QApplication::widgetAt(QCursor::pos()); area && isAncestorOf(area))
            showToolTip(QCursor::pos(), area);
    }
}

void FlexGrid::showToolTip(const QPoint& globalPos, QWidget* area) const {
    if (toolTipText_.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // Cell texts come from log files and the bus.
    QToolTip::showText(globalPos, PlainToolTip(toolTipText_), area);
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (t == QEvent::ToolTip) {
        showToolTip(static_cast<QHelpEvent*>(event)->globalPos(), static_cast<QWidget*>(watched));
        return true;
    }
    if (t == QEvent::MouseMove || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
        t == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint p = mouse->position().toPoint();
        const auto plusOne = [](int index) { return index < 0 ? -1 : index + 1; };
        if (watched == horizontalHeader()->viewport()) {
            mouseRow_ = 0;
            mouseCol_ = plusOne(horizontalHeader()->logicalIndexAt(p.x()));
        } else if (watched == verticalHeader()->viewport()) {
            mouseRow_ = plusOne(verticalHeader()->logicalIndexAt(p.y()));
            mouseCol_ = 0;
        } else if (watched == viewport()) {
            mouseRow_ = plusOne(rowAt(p.y()));
            mouseCol_ = plusOne(columnAt(p.x()));
        } else {
            mouseRow_ = 0;
            mouseCol_ = 0;
        }
        const QPoint inGrid = static_cast<QWidget*>(watched)->mapTo(this, p);
        const int x = pixelsToTwipsX(inGrid.x()), y = pixelsToTwipsY(inGrid.y());
        const int shift = keys::shiftMaskOf(mouse->modifiers());
        switch (t) {
        case QEvent::MouseMove: emit MouseMove(buttonMaskOf(mouse->buttons()), shift, x, y); break;
        case QEvent::MouseButtonPress: emit MouseDown(buttonMaskOf(mouse->button()), shift, x, y); break;
        case QEvent::MouseButtonRelease: emit MouseUp(buttonMaskOf(mouse->button()), shift, x, y); break;
        default: emit DblClick(); break;
        }
        // The right button leaves the current cell and the selection alone; the window decides what it does.
        if (t != QEvent::MouseMove && mouse->button() == Qt::RightButton) return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

QString FlexGrid::selectedText() const {
    const int top = qMin(Row(), RowSel()), bottom = qMax(Row(), RowSel());
    const int left = qMin(Col(), ColSel()), right = qMax(Col(), ColSel());
    QStringList rows;
    for (int r = top; r <= bottom; ++r) {
        if (RowHeight(r) <= 0) continue;
        QStringList cells;
        for (int c = left; c <= right; ++c) cells << TextMatrix(r, c);
        rows << cells.join(QLatin1Char('\t'));
    }
    return rows.join(QStringLiteral("\r\n"));
}

}  // namespace qm
