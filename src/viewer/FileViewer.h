#pragma once
// The viewer window: the main window's MDI child that shows bus data and text. One class serves four kinds,
// chosen by `viewerMode` before the window loads: the live bus monitor (the program-wide live-data viewer),
// a bus log file, a text editor (text, script and simulation files) and the listing of the loaded script.
//
// Its data view is the grid `MSFlexGrid1` with the status bar `StatusBar1`, or the text box `Text1`; the
// script listing is in `RichTextBox1`. The life cycle (load, activation, keys, unload, layout) is in
// FileViewer.cpp, which hands the events on; the grid's mouse and keys in GridInput.cpp; the filter buttons in
// GridFilter.cpp; the text views in TextViews.cpp; the live rows and lines in LiveViews.cpp; a log's pages, Find
// and Go To in LogView.cpp; the status bar and the record bar in ViewerStatus.cpp; set-up, the MDI frame and
// closing in ViewerSetup.cpp. Each of these files calls only into those after it. The window owns the objects
// that do the work behind them: the live append (the link's frames, in batches), and for a log the pager, the
// finder and the auto-filter.
#include "bus/FrameSource.h"
#include "frame/core/Language.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/core/SettingsKeys.h"
#include "viewer/GridRows.h"
#include "viewer/LiveAppend.h"
#include "viewer/LiveRecord.h"
#include "viewer/LogAutoFilter.h"
#include "viewer/LogFinder.h"
#include "viewer/LogPager.h"
#include "viewer/ViewerServices.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFileSystemWatcher;
class QIcon;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPlainTextEdit;
class QStatusBar;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm {

class FlexGrid;
class QmError;

// Kinds of viewer window.
enum ViewerModeValue : qint16 { qmLiveData = 0, qmLogFile = 1, qmTextEditor = 2, qmLoadedScript = 3 };

// Record numbers and paging of the grid, kept by the viewer's housekeeping.
struct ViewerCounters {
    qint32 totalRecords = 0;  // live: rows added since the grid was set up; log: records in its index
    qint32 pageSize = 0;      // grid rows per page, below the heading row
    qint32 pageCount = 0;
    qint32 currentStart = 0;  // log: first record of the page window in the grid
    qint32 topRecord = 0;
    qint32 previousTopRecord = 0;
    qint32 bottomRecord = 0;
    qint32 selectedRecord = 0;
    qint32 selectedColumn = 0;
};

class FileViewer : public QWidget, public LanguageAware {
    Q_OBJECT

public:
    // The window's name: the key of its bounds and of its saved column widths.
    static inline const QString kWindowName = QStringLiteral("FileViewer");
    static inline const QString kLiveDataTag = QStringLiteral("LiveData");
    static inline const QString kDataViewerTag = QStringLiteral("DataViewer");
    static constexpr int kTextViewCap = 64000;
    static constexpr int kAutoFilterListMinWidth = 1695;  // twips

    explicit FileViewer(ViewerHost* host, QWidget* parent = nullptr);
    ~FileViewer() override;

    // Public variables, set by the creator (kind, file) and by the main window (view style).
    QString Properties;
    QString CurrentFileName;
    bool IsUnloading = false;
    bool suppressRowColChangeEvents = false;
    bool FileIsIndexed = false;
    bool AutoFilterOn = false;
    qint16 viewerMode = qmLiveData;
    qint16 DataViewStyle = 0;  // 0 grid shown, 1 text box shown
    qint32 MaxLiveDataRecords = qint32(keys::ComMaxLiveDataRecords.defaultValue);

    // Controls.
    FlexGrid* MSFlexGrid1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPlainTextEdit* RichTextBox1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QTreeWidget* lvw_AutoFilter = nullptr;
    QList<QToolButton*> cmd_AutoFilter;
    QTimer* Tmr_ColWidthChecker = nullptr;

    // Which title-bar buttons the window's design has; only those come back on activation.
    bool designHasControlBox = true;
    bool designHasMinButton = true;
    bool designHasMaxButton = true;

    // --- Life cycle ---
    // Sets the window up for its kind; false when the load failed, reported and closed the window.
    bool Form_Load();
    void Form_Activate();
    void Form_Deactivate();
    void Form_KeyDown(int keyCode, int shift);
    // Asks about unsaved text; returns true when the window may close. While the program closes for a stop signal
    // it does not ask: the text goes to a copy beside its file that no earlier stop's copy gave its name to
    // (KeptEdits.h), and the window closes.
    bool Form_QueryUnload();
    void Form_Resize() override;
    void Form_Unload();
    // Closes the window (its MDI frame when it has one), through the save prompt.
    void closeWindow();

    // --- Set-up and view style ---
    void loadLngResource(const QString& languageCode) override;
    void MSFlexGridLoadHeadings(const QString& languageCode);
    void setDataViewerStyle(int viewStyle);
    void initTextbox();
    void initFlexGrid();
    void fitRecordNumberColumn(qint32 recordNumber);
    qint32 getRowsPerPage() const;
    bool isHScrollBarShown() const;
    void AutoReSizeLastColumn();
    void SelectRange(int kind, qint32 first, qint32 last);
    void MSFlexGridPopupMenu(FlexGrid* grid, bool atMouse, int x, int y);

    // --- Housekeeping and status bar ---
    void HideFlexGrid();
    void ShowFlexGrid();
    void SetRowForeColor(FlexGrid* grid, qint32 row, const QColor& color);
    void MSFlexGrid1_Change();
    void updateRecSet();
    void UpdateStatusBarStats(FlexGrid* grid);
    QString statusPanelText(int panel) const;  // panels 1 to 6

    // --- Live data ---
    void AddItem(const QString& timestamp, const QString& dataForDisplay, int dataType = 0,
                 const QString& decodedMsg = {});
    void clearDataViewer();
    void clearDataViewerGrid();
    // While a batch is open (a capture replay), the live-data viewer keeps the records it takes and puts them
    // into its grid and text view together when the batch is flushed (before each turn of the event loop) or
    // closed: rows that the record cap would drop at once never reach the grid, and both views end exactly as
    // one record at a time leaves them.
    void beginLiveBatch() { liveAppend_.beginBatch(); }
    void flushLiveBatch() { liveAppend_.flushBatch(); }
    void endLiveBatch() { liveAppend_.endBatch(); }

    // --- Text, script and file views ---
    void loadScriptDetails(QPlainTextEdit* control);
    void changeFilename(const QString& newFilename);
    void ControlBoxVisible(bool show);
    // The text editor's text, ready to be written back: every line comes as it was read, its line end too where
    // the user left it; a line end the user made is the file's first one (LF in a file that has none).
    QString editorText() const;
    // Writes editorText to `path`, which then holds the text as it is now; the text counts as unchanged.
    void writeEditorText(const QString& path);
    // Gives the keyboard to the control that shows the window's content.
    void focusView();
    // A text opened to be read (File > Open) has a read-only text box; only Edit Script File makes one writable.
    // Its caption says it is read-only, the keys that move through a text move its caret, and a key that would
    // change it, or Save, tells in the status bar how to edit it.
    bool isReadOnlyText() const;
    void showReadOnlyNote();

    // --- Log pages (the log view, LogView.cpp) ---
    // Indexes CurrentFileName and prepares the paging; the first resize loads the first page.
    void readLogFile();
    // Before the file is read as a whole (an export): a file changed since it was indexed (anything but lines
    // added at its end) is told once in a plain box, indexed again and shown from its new index, near the record
    // shown before. False when the changed file can no longer be shown: the window then closes. Every refill
    // makes the same check first.
    bool checkLogFile();
    // Loads the records around `startRecord` (kept within the file) and puts it in the top row where the grid
    // can scroll that far.
    void FillGrid(qint32 startRecord, qint32 pageSize, bool flag = false);
    void SetToHome();
    void SetToEnd();
    void SetToHere(qint32 record);
    // After the grid scrolled: once the view reaches the first or last loaded row, the loaded records move on
    // through the file, the rows in view staying where they are.
    void navigateFile();
    // The record bar stands at the current record's place among the paged records (with the filters on, the
    // current match's among all matches), whichever way the view got there; at the first record in view once the
    // view has left the current one.
    void showPlaceOnRecordBar();
    // The user moved the record bar: the record at its place becomes the current one.
    void goToRecordBarPlace();
    // A click on the record bar beside its thumb: the page after (direction 1) or before (-1) the rows in view.
    void pageByRecordBar(int direction);
    // Moves the loaded records on past the first (direction < 0) or last (direction > 0) loaded row; with
    // filters on, on until a row they let through comes in or the file ends.
    void moveLoadedRecords(int direction);
    // The look at the log a while after its file changed: lines added at its end are taken in and counted.
    void takeGrownLog();
    void MouseWheel(qint32 mouseKeys, qint32 rotation, qint32 xPos, qint32 yPos);
    const LogFileIndex& logIndex() const { return pager_.index(); }
    // The records the pages are made of: every record of the log, or, once the filters have looked through the
    // whole file, only those they show. The scroll range and the page keys cover these.
    const LogPagedRecords& pagedRecords() const { return pager_.paged(); }
    // The places (see pagedRecords) of the rows in the grid after the last refill: record numbers while every
    // record is paged.
    const LogGridWindow& loadedRecords() const { return pager_.loaded(); }
    bool isFillingGrid() const { return fillingGrid_; }

    // --- Find, Go To and the filters over a whole log (LogView.cpp, with the finder and the auto-filter) ---
    enum class FindResult { Found, NotFound, Cancelled };
    // Finds `text` in the grid's cells after the current cell (backwards: before it), rows a filter hides left
    // out; in a log, on through the records of the whole file beyond the loaded rows, with the progress window
    // and Cancel on a large file. The hit becomes the current cell, its record loaded, and the grid takes the
    // focus.
    FindResult findInGrid(const QString& text, bool matchCase, bool reverse);
    // Go To in the grid: 0 the first cell, 1 the previous, 2 the next, 3 the last. A log's cells are those of its
    // whole file; rows a filter hides are passed over.
    void gridGoTo(int index);
    // The current cell is the first, or the last, that Go To reaches.
    bool gridAtFirstCell() const;
    bool gridAtLastCell() const;
    // The values chosen on the filter buttons.
    LogColumnFilter columnFilter() const;
    // The records of the whole log that the filters hide; -1 while that is not known (the status bar then counts
    // the hidden loaded rows, and says so).
    qint64 hiddenInFile() const { return autoFilter_.hiddenInFile(); }
    // The header of the filter drop-down: whose values it lists.
    QString autoFilterListHeader() const;

    // --- Row filters and auto-filter (GridFilter.cpp) ---
    // Keys of the drop-down's fixed entries; the column's values have none.
    static inline const QString kAutoFilterAllKey = QStringLiteral("all");
    static inline const QString kAutoFilterSepKey = QStringLiteral("sep");
    static QString autoFilterKey(const QTreeWidgetItem* entry);
    // Hides every visible row whose cell in `Column` is not exactly `FilterSeed`, so filters on several columns
    // add up. An empty seed shows every row again and clears the value of every filter button.
    void MSFlexGridFilter(qint16 Column, const QString& FilterSeed);
    // Switches the filter buttons and their column-width watcher on, or off (every row shown again).
    void AutoFilter(bool FilterEnabled);
    // Lays the filter buttons out over the headings of the data columns.
    void initAutoFilterButtons();
    // Drops the list of column `Index`'s visible values down under its button, or closes the open list.
    void cmd_AutoFilter_Click(qint16 Index);
    // The choice in the drop-down list.
    void lvw_AutoFilter_Click();
    // Re-places the buttons of `firstColumn` and of every column right of it.
    void MSFlexGrid1_ColResize(int firstColumn);
    // The drop-down's width for a column in twips: the column's width, at least kAutoFilterListMinWidth.
    float lvw_AutoFilter_SetWidth(qint16 column);
    // The watcher's tick: re-places the buttons from the first column whose width changed.
    void Tmr_ColWidthChecker_Timer();
    // Hides (true) or shows again (false) the rows of device-status polls between devices.
    void MSFlexGridFilterDeviceStatusMessages(bool hide);
    // Applies the filter values of the buttons again, to rows loaded after they were chosen (LogView.cpp).
    void reapplyColumnFilters();

    // --- Grid input (GridInput.cpp) ---
    // The grid's mouse and key events. None takes the event from the grid: its own moving, selecting and column
    // sizing follow as usual. Each reports its errors in the common error box under its own name.
    void MSFlexGrid1_DblClick();
    void MSFlexGrid1_GotFocus();
    void MSFlexGrid1_KeyDown(int keyCode, int shift);
    void MSFlexGrid1_MouseDown(int button, int shift, int x, int y);
    void MSFlexGrid1_MouseUp(int button, int shift, int x, int y);
    void MSFlexGrid1_MouseMove(int button, int shift, int x, int y);
    void MSFlexGrid1_RowColChange();
    void MSFlexGrid1_SelChange();
    void MSFlexGrid1_Scroll();

    // The settings keys of the text box's and the grid's fonts, by the viewer's kind.
    QString textBoxFontKey() const;
    QString gridFontKey() const;

    // State the viewer's parts and the main window read.
    QString Tag() const { return controlTag(this); }
    const ViewerCounters& counters() const { return counters_; }
    qint32 HiddenRowCount = 0;
    ViewerHost* host() const { return host_; }
    QMdiSubWindow* subWindow() const;
    bool isMinimizedInArea() const;
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend FileViewer* createViewerWindow(QMdiArea*, ViewerHost*, qint16, const QString&, const QIcon&);
    enum class IndexCheck { Current, Reindexed, Closed };
    // The check of checkLogFile, without the refill after a new index. Lines added at the file's end are taken
    // in (takeAddedRecords) and leave the index current.
    IndexCheck checkIndexedFile();
    // Indexes the lines added to the log since it was indexed; their records join the pages, each looked at by
    // the filters, and loaded rows whose records changed are loaded again. False when the added part could not be
    // read.
    bool takeAddedRecords();
    // The loaded records read again from the file, the view staying where it is.
    void reloadLoadedRows();
    // Watches the log's file: lines added to it are taken in soon after (takeGrownLog), and the status bar counts
    // them.
    void watchLogFile();
    void AddItemToTextBox(const QString& timestamp, const QString& dataForDisplay, int dataType,
                          const QString& decodedMsg);
    void clearLogGrid();
    // Loads the records of `window` into the grid, coloured, numbered and filtered; returns the row of the record
    // asked for.
    int loadRecords(const LogGridWindow& window);
    // The grid's rows as the pager sees them, loaded through loadRecords.
    FlexGridRows gridRows();
    // Applies a move of the pager's view to the grid.
    void showPagerView(const LogPagerView& view);
    // After a refill or a move of the loaded records: the view applied, and the counters and the grid's tag follow
    // the rows in view.
    void settleLoadedRows(const LogPagerView& view);
    void AddItemToFlexGrid(const QString& timestamp, const QString& dataForDisplay, int dataType);
    // A batch of the live append's records into both views.
    void showLiveRecords(const QList<LiveAppend::Record>& records);
    void flushLiveGrid(const QList<LiveAppend::Record>& records);
    void flushLiveText(const QList<LiveAppend::Record>& records);
    // Scrolls the live grid so that its newest row is the last one the view holds whole.
    void showNewestLiveRow();
    void textControlEvent(QPlainTextEdit* control, QStringView handlerName);
    // The caption of a window with a file: the file's name, and for a read-only text that it is read-only.
    QString fileCaption(const QString& languageCode) const;
    // The text box became read-only or writable: the caption follows, and a read-only text keeps a caret.
    void textReadOnlyChanged();
    // Grid input: the key bindings the grid and the window share, the grid's events tied to the handlers, and
    // the focus and key events of the grid (true when the event has been dealt with).
    void gridKeyBinding(int keyCode, int shift);
    void runGridHandler(QStringView handlerName, const std::function<void()>& body);
    void connectGridInput();
    bool gridInputEvent(QEvent* event);
    void setStatusPanel(int panel, const QString& text);
    qint32 recordNumberOfRow(qint32 row) const;
    bool isPaused() const;
    void takeLiveRecords();
    void stopTakingLiveRecords();
    // The live view's last status panel names the bus the link is set to.
    void showLiveBus();
    void applyStyleToSelf();
    // Looks through the whole log for the records the filters show: the grid then pages through them alone and
    // the records they hide are counted. Cancelled, the loaded rows stay filtered and the count covers them.
    void filterWholeLog();
    // A current cell on a row that a filter hides moves to the nearest shown row.
    void keepCurrentRowShown();
    // Makes the cell current and shows it, and gives the grid the focus.
    void showGridCell(int row, int col);
    // Refills around a record and makes its cell current.
    void goToRecord(qint32 record, int col);
    // Row filters and auto-filter (GridFilter.cpp).
    void connectAutoFilter();
    QToolButton* filterButton(int column) const;
    QString autoFilterCaption() const;
    void closeAutoFilterList();

    ViewerHost* host_;
    ViewerHost noHost_;
    // Every shown frame and run of discarded bytes becomes one live record.
    LiveAppend liveAppend_;
    ViewerCounters counters_;
    // The log's index, its paged records and the records loaded into the grid.
    LogPager pager_;
    LogFinder finder_{this, pager_, [this] { return CurrentFileName; }};
    LogAutoFilter autoFilter_{pager_, finder_, [this] { return columnFilter(); },
                              [this] { return counters_.totalRecords; }};
    QFileSystemWatcher* logWatcher_ = nullptr;
    QTimer* grownCheck_ = nullptr;  // one look a while after the file was written to, however often it is
    qint32 lastTopRow_ = 1;        // the grid's top row when the loaded records were last placed
    bool fillingGrid_ = false;
    bool fillsAreaWhenShown_ = false;  // set by createViewerWindow
    QList<qint32> rememberedColWidths;
    QList<QLabel*> statusPanels_;
    bool suppressTextChangeEvents = false;
    // The text editor's file as read or last written: its lines and the line end after each (none after the last).
    void takeEditorFileText(const QString& text);
    QStringList fileLines_;
    QStringList fileLineEnds_;
    QString fileLineEnd_;  // the file's first line end
    bool textCaretToEnd_ = false;  // live lines came in while the text view was hidden
};

// Opens a live batch on the viewer (none: nothing) for its lifetime; see FileViewer::beginLiveBatch.
class LiveBatch {
public:
    explicit LiveBatch(FileViewer* viewer);
    ~LiveBatch();
    LiveBatch(const LiveBatch&) = delete;
    LiveBatch& operator=(const LiveBatch&) = delete;
    void flush();

private:
    QPointer<FileViewer> viewer_;
};

// Makes a viewer of the given kind as a child of the MDI area and loads it, not yet shown. The live view (without
// stored bounds) and a log fill the area's client area when first shown. Null when its load failed (the failure has
// been reported and the window closed).
FileViewer* createViewerWindow(QMdiArea* area, ViewerHost* host, qint16 viewerMode, const QString& fileName,
                               const QIcon& icon);

// Gives an MDI child the whole client area of its shown area, from its top left corner.
void fillArea(QMdiSubWindow* sub, const QMdiArea* area);

// As createViewerWindow, and shows the window.
FileViewer* openViewerWindow(QMdiArea* area, ViewerHost* host, qint16 viewerMode, const QString& fileName,
                             const QIcon& icon);

// New Live Data Session: clears and focuses the live-data viewer when it is open, otherwise opens it.
FileViewer* openLiveDataViewer(QMdiArea* area, ViewerHost* host, const QIcon& icon);

// Whole grid rows per page from the rows that fit: the fraction less a half, rounded half to even.
qint32 rowsPerPageFrom(float rows);

// The live grid's row cap: setting "ComMaxLiveDataRecords", 1000 when it is not a number, at least 1.
qint32 liveRecordCap();

// The program-wide live-data viewer, or null while it is closed.
FileViewer* liveDataViewer();

}  // namespace qm
