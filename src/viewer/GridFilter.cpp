// Row filters of the viewer's grid: the auto-filter buttons over the column headings with their drop-down list
// of values, the watcher that keeps the buttons over their columns, and the filter of device-status polls.
// A filtered row is a row of height 0; nothing else marks it.
#include "viewer/FileViewer.h"

#include "bus/DeviceAddresses.h"
#include "frame/core/Rounding.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ByteText.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "viewer/FlexGrid.h"
#include "viewer/TextMetrics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSet>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace qm {

namespace {
const QString kSeparatorText = QStringLiteral("----------------");
constexpr int kButtonInsetTwips = 10;  // the button's top below the heading row's top; its side below the row's height
constexpr int kMaxListRows = 20;
constexpr int kKeyRole = Qt::UserRole;

// The button's filter value (its Tag), its colour and its tool-tip.
void setFilterLook(QToolButton* button, const QString& value, const QString& tip) {
    setControlTag(button, value);
    QPalette palette = button->palette();
    const QPalette standard = QApplication::palette(button);
    palette.setColor(QPalette::Button, value.isEmpty() ? standard.color(QPalette::Button)
                                                       : standard.color(QPalette::Highlight));
    button->setPalette(palette);
    button->setAutoFillBackground(true);
    button->setToolTip(PlainToolTip(PadToolTipText(tip)));
}

// Two characters of a frame's hex text at a 1-based position as a number; no hex digits read as 0.
int hexAt(const QString& hex, int position) {
    return clampedWhole<int>(ValLeadingNumber(QString(QStringLiteral("&H") + hex.mid(position - 1, 2))));
}

// A device-status request (01) or reply (02) between two devices, the tester (3F) being neither.
bool isDeviceStatusPoll(const QString& hex) {
    const int command = hexAt(hex, 10);
    return (command == 0x01 || command == 0x02) && hexAt(hex, 1) != dev::kTester && hexAt(hex, 7) != dev::kTester;
}

// While the rows' heights change the grid is not drawn and the pointer shows the hourglass; both come back
// however the change ends. The grid keeps the focus: hiding it would send the keys elsewhere.
class GridBusy {
public:
    explicit GridBusy(FlexGrid* grid) : grid_(grid), paused_(grid) { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~GridBusy() {
        grid_->ensureLaidOut();
        QApplication::restoreOverrideCursor();
    }
    GridBusy(const GridBusy&) = delete;
    GridBusy& operator=(const GridBusy&) = delete;

private:
    FlexGrid* grid_;
    GridPaintPause paused_;
};

// Enter chooses the drop-down's current entry, Escape closes the list.
class ListKeys : public QObject {
public:
    ListKeys(QObject* parent, std::function<void()> choose, std::function<void()> close)
        : QObject(parent), choose_(std::move(choose)), close_(std::move(close)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                choose_();
                return true;
            case Qt::Key_Escape:
                close_();
                return true;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> choose_;
    std::function<void()> close_;
};

void reportElapsed(QWidget* window, const QString& prefix, const QElapsedTimer& timer) {
    if (app::DeveloperMode)
        window->setWindowTitle(prefix + QString::number(double(timer.nsecsElapsed()) / 1e9, 'f', 3));
}
}  // namespace

QString FileViewer::autoFilterKey(const QTreeWidgetItem* entry) {
    return entry ? entry->data(0, kKeyRole).toString() : QString();
}

void FileViewer::connectAutoFilter() {
    connect(Tmr_ColWidthChecker, &QTimer::timeout, this, [this] { Tmr_ColWidthChecker_Timer(); });
    connect(lvw_AutoFilter, &QTreeWidget::itemClicked, this, [this] { lvw_AutoFilter_Click(); });
    lvw_AutoFilter->installEventFilter(
        new ListKeys(lvw_AutoFilter, [this] { lvw_AutoFilter_Click(); }, [this] { closeAutoFilterList(); }));
    connect(cmd_AutoFilter.first(), &QToolButton::clicked, this, [this] { cmd_AutoFilter_Click(0); });
}

QToolButton* FileViewer::filterButton(int column) const {
    if (column < 0 || column >= cmd_AutoFilter.size()) raiseError(err::SubscriptOutOfRange);
    return cmd_AutoFilter.at(column);
}

QString FileViewer::autoFilterCaption() const { return host_->menuCaption(QStringLiteral("mnuVFAutoFilter")); }

void FileViewer::closeAutoFilterList() {
    lvw_AutoFilter->hide();
    lvw_AutoFilter->clear();
    MSFlexGrid1->setFocus();
}

void FileViewer::MSFlexGridFilter(qint16 Column, const QString& FilterSeed) {
    chain(u"MSFlexGridFilter", [&] {
        QElapsedTimer elapsed;
        elapsed.start();
        FlexGrid* grid = MSFlexGrid1;
        if (Column < 0 || Column >= grid->Cols()) raiseError(err::SubscriptOutOfRange);
        QToolButton* button = filterButton(Column);
        {
            const GridBusy busy(grid);
            const QString caption = autoFilterCaption();
            if (!FilterSeed.isEmpty()) {
                setFilterLook(button, FilterSeed, caption + QStringLiteral(": ") + FilterSeed);
                // Rows hidden already stay hidden unread, so the filters of other columns stay in force.
                for (int r = 1; r < grid->Rows(); ++r) {
                    if (grid->RowHeight(r) > 0 && grid->TextMatrix(r, Column) != FilterSeed) {
                        grid->setRowHeight(r, 0);
                        ++HiddenRowCount;
                    }
                }
            } else {
                grid->showAllRows();
                for (QToolButton* b : std::as_const(cmd_AutoFilter)) setFilterLook(b, QString(), caption);
                HiddenRowCount = 0;
            }
            keepCurrentRowShown();
        }
        // A log is filtered as a whole: its pages are made of the records shown, and its count covers its file.
        filterWholeLog();
        UpdateStatusBarStats(grid);
        reportElapsed(this, QStringLiteral("AutoFilter: Elapsed time in secs = "), elapsed);
    });
}

void FileViewer::AutoFilter(bool FilterEnabled) {
    chain(u"AutoFilter", [&] {
        AutoFilterOn = FilterEnabled;
        if (FilterEnabled) {
            initAutoFilterButtons();
            Tmr_ColWidthChecker->start(100);
            return;
        }
        Tmr_ColWidthChecker->stop();
        const QString caption = autoFilterCaption();
        for (QToolButton* b : std::as_const(cmd_AutoFilter)) {
            b->hide();
            if (!controlTag(b).isEmpty()) setFilterLook(b, QString(), caption);
        }
        // A list left open would filter a grid whose buttons are gone.
        if (lvw_AutoFilter->isVisible()) closeAutoFilterList();
        host_->MSFlexGridFilterAllClear(MSFlexGrid1);
        HiddenRowCount = 0;
        // A log whose pages held only the records shown pages through all of them again.
        if (viewerMode == qmLogFile && FileIsIndexed && !pager_.paged().holdsEveryRecord()) filterWholeLog();
        autoFilter_.setHiddenInFile(0);
        UpdateStatusBarStats(MSFlexGrid1);
    });
}

void FileViewer::initAutoFilterButtons() {
    chain(u"initAutoFilterButtons", [&] {
        FlexGrid* grid = MSFlexGrid1;
        cmd_AutoFilter.first()->hide();
        for (int i = 0; i < grid->Cols(); ++i) {
            if (i >= cmd_AutoFilter.size()) {
                auto* button = new QToolButton(this);
                button->setObjectName(cmd_AutoFilter.first()->objectName());
                connect(button, &QToolButton::clicked, this, [this, i] { cmd_AutoFilter_Click(qint16(i)); });
                cmd_AutoFilter.append(button);
            }
            cmd_AutoFilter.at(i)->hide();
        }
        if (rememberedColWidths.size() < grid->Cols()) rememberedColWidths.resize(grid->Cols(), 0);

        const QString caption = autoFilterCaption();
        const QIcon picture = host_->imageListPicture(QStringLiteral("autoFilter"));
        const int side = qMax(1, twipsToPixelsY(grid->RowHeight(0) - kButtonInsetTwips));
        const int top = grid->y() + twipsToPixelsY(grid->RowPos(0) + kButtonInsetTwips);
        // A column too narrow for its heading beside the button is widened, so the button hides no text.
        for (int i = grid->FixedCols(); i < grid->Cols(); ++i) {
            const int needed = grid->headingTextWidthPx(i) + side;
            if (twipsToPixelsX(grid->ColWidth(i)) < needed) grid->setColWidth(i, pixelsToTwipsX(needed));
        }
        for (int i = grid->FixedCols(); i < grid->Cols(); ++i) {
            QToolButton* button = cmd_AutoFilter.at(i);
            button->setText(QString());
            button->setIcon(picture);
            button->setIconSize(QSize(side, side) - QSize(4, 4));
            // A re-layout keeps the filters: the live rows stay and a log's refill applies them again.
            const QString value = controlTag(button);
            if (value.isEmpty())
                setFilterLook(button, QString(), caption + QStringLiteral(" - ") + grid->TextMatrix(0, i));
            else
                setFilterLook(button, value, caption + QStringLiteral(": ") + value);
            const int right = grid->x() + twipsToPixelsX(grid->ColPos(i) + grid->ColWidth(i));
            button->setGeometry(right - side, top, side, side);
            button->setVisible(grid->ColIsVisible(i));
            button->raise();
            rememberedColWidths[i] = grid->ColWidth(i);
        }
    });
}

void FileViewer::cmd_AutoFilter_Click(qint16 Index) {
    try {
        if (lvw_AutoFilter->isVisible()) {
            closeAutoFilterList();
            return;
        }
        FlexGrid* grid = MSFlexGrid1;
        QTreeWidget* list = lvw_AutoFilter;
        list->clear();
        // The grid's own font, no larger than 8 points.
        QFont listFont = grid->font();
        const qreal points = listFont.pointSizeF();
        if (points > 8) listFont.setPointSizeF(8);
        list->setFont(listFont);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A log's grid holds only some of its records: the header says whose values these are.
        list->setHeaderLabels({autoFilterListHeader()});
        setControlTag(list, QString::number(Index));
        const int width = twipsToPixelsX(int(lvw_AutoFilter_SetWidth(Index)));
        list->setColumnWidth(0, width);

        const auto addEntry = [list](const QString& text, const QString& key) {
            auto* entry = new QTreeWidgetItem(list, QStringList{text});
            entry->setData(0, kKeyRole, key);
        };
        addEntry(QStringLiteral("(All)"), kAutoFilterAllKey);
        addEntry(kSeparatorText, kAutoFilterSepKey);
        // Values in row order; a cell equal to a fixed entry's text is that entry.
        QSet<QString> listed{QStringLiteral("(All)"), kSeparatorText};
        for (int r = 1; r < grid->Rows(); ++r) {
            if (grid->RowHeight(r) <= 0) continue;
            const QString text = grid->TextMatrix(r, Index);
            if (listed.contains(text)) continue;
            listed.insert(text);
            addEntry(text, QString());
        }

        const int rows = qMin(list->topLevelItemCount(), kMaxListRows);
        const int height = (rows + 2) * QFontMetrics(font()).height();
        const QToolButton* button = filterButton(Index);
        list->setGeometry(button->x() + button->width() - width, button->y() + button->height(), width, height);
        if (grid->ColIsVisible(Index)) {
            list->show();
            list->raise();
            list->setFocus();
        } else {
            list->hide();
            grid->setFocus();
        }
    } catch (const QmError& e) {
        ShowErrorMsg(this, e, app::AppTitle, u"cmd_AutoFilter_Click");
    }
}

void FileViewer::lvw_AutoFilter_Click() {
    try {
        if (lvw_AutoFilter->isVisible()) lvw_AutoFilter->hide();
        const QTreeWidgetItem* entry = lvw_AutoFilter->currentItem();
        const QString key = autoFilterKey(entry);
        // The separator only divides the list; choosing it closes the list and filters nothing.
        if (!entry || key == kAutoFilterSepKey) {
            MSFlexGrid1->setFocus();
            return;
        }
        const auto column = qint16(controlTag(lvw_AutoFilter).toInt());
        MSFlexGridFilter(column, key == kAutoFilterAllKey ? QString() : entry->text(0));
        host_->showAutoFilterState(true);
        MSFlexGrid1->setFocus();
    } catch (const QmError& e) {
        ShowErrorMsg(this, e, app::AppTitle, u"lvw_AutoFilter_Click");
    }
}

void FileViewer::MSFlexGrid1_ColResize(int firstColumn) {
    chain(u"MSFlexGrid1_ColResize", [&] {
        if (!AutoFilterOn) return;
        FlexGrid* grid = MSFlexGrid1;
        for (int i = firstColumn; i < grid->Cols(); ++i) filterButton(i)->hide();
        if (rememberedColWidths.size() < grid->Cols()) rememberedColWidths.resize(grid->Cols(), 0);
        for (int i = firstColumn; i < grid->Cols(); ++i) {
            QToolButton* button = filterButton(i);
            const int right = grid->x() + twipsToPixelsX(grid->ColPos(i) + grid->ColWidth(i));
            button->move(right - button->width(), button->y());
            button->setVisible(i >= grid->FixedCols() && grid->ColIsVisible(i));
            rememberedColWidths[i] = grid->ColWidth(i);
        }
    });
}

void FileViewer::Tmr_ColWidthChecker_Timer() {
    try {
        const FlexGrid* grid = MSFlexGrid1;
        for (int c = 0; c < grid->Cols(); ++c) {
            if (grid->ColWidth(c) != rememberedColWidths.value(c, -1)) {
                MSFlexGrid1_ColResize(c);
                return;
            }
        }
    } catch (const QmError& e) {
        // The box waits for the user while the events run on; further ticks must not stack boxes on it.
        Tmr_ColWidthChecker->stop();
        ShowErrorMsg(this, e, app::AppTitle, u"Tmr_ColWidthChecker_Timer");
        if (AutoFilterOn) Tmr_ColWidthChecker->start(100);
    }
}

void FileViewer::MSFlexGridFilterDeviceStatusMessages(bool hide) {
    chain(u"MSFlexGridFilterDeviceStatusMessages", [&] {
        QElapsedTimer elapsed;
        elapsed.start();
        FlexGrid* grid = MSFlexGrid1;
        {
            const GridBusy busy(grid);
            const int heading = grid->RowHeight(0);
            for (int r = 1; r < grid->Rows(); ++r) {
                if (!isDeviceStatusPoll(grid->TextMatrix(r, 2))) continue;
                const bool shown = grid->RowHeight(r) > 0;
                if (hide && shown) {
                    grid->setRowHeight(r, 0);
                    ++HiddenRowCount;
                } else if (!hide && !shown) {
                    grid->setRowHeight(r, heading);
                    --HiddenRowCount;
                }
            }
        }
        UpdateStatusBarStats(grid);
        reportElapsed(this, QStringLiteral("Elapsed time in secs = "), elapsed);
    });
}

}  // namespace qm
