// Grid and text box set-up, view style, selection, pop-up menu and the status bar.
#include "ViewerTestSupport.h"

#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/widgets/LanguageAware.h"
#include "viewer/FontString.h"
#include "viewer/TextMetrics.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>

using namespace qm;
using qmtest::ViewerTest;

namespace {

// Checks a viewer's set-up by loading real viewers and comparing grid, text boxes, menu and status
// bar with expected values. Tests on the fixture write any settings before makeViewer, because
// that call runs Form_Load, and then read the finished widgets. What the viewer asks of the main
// window goes to the recording host, which keeps the calls as text lines in order; tests clear
// that list just before the step they compare. Viewers stay alive until the test ends, so several
// can exist side by side. The font parser and the rows-per-page rounding are tested as plain
// functions without a viewer.
int widthOf(const FlexGrid* g, QChar c, int count) { return textWidthTwips(g->font(), QString(count, c)); }

TEST_F(ViewerTest, GridHasSevenColumnsWithHeadingsAndDefaultWidths) {
    FileViewer* v = makeViewer();
    FlexGrid* g = v->MSFlexGrid1;
    // A fresh grid has the heading row and one empty row below it, although no record has been
    // added yet.
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->Cols(), 7);
    EXPECT_EQ(controlTag(g), FileViewer::kDataViewerTag);
    EXPECT_EQ(controlTag(v->Text1), FileViewer::kDataViewerTag);
    const QStringList headings = {QStringLiteral("Time"),        QStringLiteral("Raw Message"),
                                  QStringLiteral("From"),        QStringLiteral("To"),
                                  QStringLiteral("Command"),     QStringLiteral("Data")};
    // Column 0 carries the row headings, so the six texts belong to columns 1 to 6 and the list
    // index is one less than the column.
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(g->TextMatrix(0, c), headings[c - 1]) << c;
    // The expected width is measured from a time stamp plus three more letters in the grid's own
    // font, so it follows the font on the machine instead of a fixed number.
    EXPECT_EQ(g->ColWidth(1), textWidthTwips(g->font(), TimestampMs() + QStringLiteral("XXX")));
    EXPECT_EQ(g->ColWidth(2), widthOf(g, QLatin1Char('F'), 19));
    EXPECT_EQ(g->ColWidth(3), widthOf(g, QLatin1Char('F'), 7));
    EXPECT_EQ(g->ColWidth(4), widthOf(g, QLatin1Char('F'), 7));
    EXPECT_EQ(g->ColWidth(5), widthOf(g, QLatin1Char('F'), 19));
    // Four eights and the heading's margins on both sides.
    const int margins = 2 * g->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, g->verticalHeader());
    // Text and margins are added in pixels and converted once. Converting the parts separately
    // could round differently and miss the exact comparison.
    EXPECT_EQ(g->ColWidth(0),
              pixelsToTwipsX(QFontMetrics(g->font()).horizontalAdvance(QStringLiteral("8888")) + margins));
}

// An item that is no usable width falls back to its own column's default without shifting the
// others. In "1000,wide,,1300,-5,1500" the word, the empty item and the negative number leave
// columns 2, 3 and 5 at their defaults, while 1000 and 1300 still reach columns 1 and 4. The sixth
// item is not compared, as the table covers columns 1 to 5.
TEST_F(ViewerTest, SavedWidthsApplyItemByItemAndColumnSettingsOverrideThem) {
    const struct {
        const char* name;
        const char* list;
        const char* col3;
        QList<int> widths;  // columns 1 to 5; 0 = that column's default
    } cases[] = {
        {"whole list", "1000,1100,1200,1300,1400,1500", nullptr, {1000, 1100, 1200, 1300, 1400}},
        {"short list", "1000,1100", nullptr, {1000, 1100, 0, 0, 0}},
        {"no numbers", "1000,wide,,1300,-5,1500", nullptr, {1000, 0, 0, 1300, 0}},
        {"not finite", "nan,inf,-inf,1e999,NaN,1500", nullptr, {0, 0, 0, 0, 0}},
        {"beyond any width", "99999999999999999999,1e308,-1e308,1000001,1400,1500", nullptr, {0, 0, 0, 0, 1400}},
        {"decimals round", "1000.4,1100.6,1200,1300,1400,1500", nullptr, {1000, 1101, 1200, 1300, 1400}},
        {"column setting wins", "1000,1100,1200,1300,1400,1500", "2000", {1000, 1100, 2000, 1300, 1400}},
        {"column setting alone", nullptr, "2000", {0, 0, 2000, 0, 0}},
        {"column setting no number", nullptr, "twips", {0, 0, 0, 0, 0}},
        {"column setting not finite", nullptr, "nan", {0, 0, 0, 0, 0}},
        {"column setting out of range", "1000,1100,1200,1300,1400,1500", "-5", {1000, 1100, 1200, 1300, 1400}},
    };
    // This viewer must load before the loop saves any width, so that what it shows are the
    // defaults. They depend on the font and cannot be written into the table.
    FileViewer* reference = makeViewer();
    QList<int> defaults;
    for (int c = 1; c <= 5; ++c) defaults.append(reference->MSFlexGrid1->ColWidth(c));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null list means that the setting is absent. It has to be deleted, because the value
        // saved by the previous case would otherwise still be there.
        if (c.list) SaveSetting(QStringLiteral("AppWindowFileViewerColWidths"), QString::fromLatin1(c.list));
        else DeleteSetting(QStringLiteral("AppWindowFileViewerColWidths"));
        if (c.col3) SaveSetting(QStringLiteral("AppGridWidthCol3"), QString::fromLatin1(c.col3));
        else DeleteSetting(QStringLiteral("AppGridWidthCol3"));
        FileViewer* v = makeViewer();
        // Unusable widths are passed over silently; the viewer opens without a message box.
        EXPECT_TRUE(dialogs.messages.empty());
        for (int col = 1; col <= 5; ++col) {
            const int expected = c.widths[col - 1] ? c.widths[col - 1] : defaults[col - 1];
            EXPECT_EQ(v->MSFlexGrid1->ColWidth(col), expected) << "column " << col;
        }
    }
}

TEST_F(ViewerTest, FontsFollowTheKindAndFallBackFieldByField) {
    const struct {
        qint16 mode;
        const char* gridKey;
        const char* textKey;
    } kinds[] = {{qmLiveData, "AppFontLiveDataGrid", "AppFontLiveDataTextBox"},
                 {qmLogFile, "AppFontLogFileDataGrid", "AppFontLogFileTextBox"},
                 {qmTextEditor, "AppFontTextEditor", "AppFontTextEditor"},
                 {qmLoadedScript, "AppFontScriptViewer", "AppFontScriptViewer"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.gridKey);
        // Starting from empty settings for each kind means that a font found in the viewer can
        // only come from the keys saved just below, not from those of the kind before.
        qmtest::SettingsSandbox::clear();
        SaveSetting(QString::fromLatin1(k.gridKey), QStringLiteral("DejaVu Sans Mono,13,1,0,0,0"));
        // The text editor and the script listing use one key for both controls. A second save
        // would overwrite the 13 point bold font that the grid is checked for, so it is left out
        // and the text box is expected to show 13 point without italics.
        if (qstrcmp(k.gridKey, k.textKey) != 0)
            SaveSetting(QString::fromLatin1(k.textKey), QStringLiteral("DejaVu Sans Mono,7,0,1,0,0"));
        FileViewer* v = makeViewer(k.mode);
        EXPECT_EQ(v->MSFlexGrid1->font().pointSizeF(), 13);
        EXPECT_TRUE(v->MSFlexGrid1->font().bold());
        const bool sameKey = qstrcmp(k.gridKey, k.textKey) == 0;
        EXPECT_EQ(v->Text1->font().pointSizeF(), sameKey ? 13 : 7);
        EXPECT_EQ(v->Text1->font().italic(), !sameKey);
    }

    // Without settings the data-view default; "AppFontViewerDefault" replaces it.
    qmtest::SettingsSandbox::clear();
    // QFont::family() gives the name that was asked for, not the font the system puts in its
    // place, so this holds on machines without that font.
    EXPECT_EQ(makeViewer()->MSFlexGrid1->font().family(), QStringLiteral("Lucida Console"));
    SaveSetting(QStringLiteral("AppFontViewerDefault"), QStringLiteral("DejaVu Sans Mono,9,0,0,0,0"));
    EXPECT_EQ(makeViewer()->Text1->font().pointSizeF(), 9);

    // A damaged font setting never keeps a viewer from opening.
    SaveSetting(QStringLiteral("AppFontLiveDataGrid"), QStringLiteral("Courier"));
    FileViewer* v = makeViewer();
    EXPECT_TRUE(dialogs.messages.empty());
    // The text has a name but no size, so the name is kept and the size alone takes the default of
    // 10.
    EXPECT_EQ(v->MSFlexGrid1->font().family(), QStringLiteral("Courier"));
    EXPECT_EQ(v->MSFlexGrid1->font().pointSizeF(), 10);
}

// The fields are name, size, bold, italic, strike-out and underline, and each falls back by
// itself. In "Courier,-4,x,0,0,1" the size becomes 10 and bold becomes off, yet the underline in
// the last place still counts. Flags are on for any number but zero, as 2 and -1 show.
TEST(FontString, MissingOrUnreadableFieldsTakeTheDefaults) {
    const struct {
        const char* text;
        const char* family;
        double size;
        bool bold, italic, strike, underline;
    } cases[] = {
        {"Lucida Console,10,0,0,0,0", "Lucida Console", 10, false, false, false, false},
        {"DejaVu Sans,8.5,1,1,1,1", "DejaVu Sans", 8.5, true, true, true, true},
        {"Courier", "Courier", 10, false, false, false, false},
        {"Courier,abc,1", "Courier", 10, true, false, false, false},
        {",12,0,1", "Lucida Console", 12, false, true, false, false},
        {"Courier,-4,x,0,0,1", "Courier", 10, false, false, false, true},
        {"Courier,10,2,-1,0,0", "Courier", 10, true, true, false, false},
        {"", "Lucida Console", 10, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QFont f = fontFromString(QString::fromLatin1(c.text));
        EXPECT_EQ(f.family(), QString::fromLatin1(c.family));
        EXPECT_EQ(f.pointSizeF(), c.size);
        EXPECT_EQ(f.bold(), c.bold);
        EXPECT_EQ(f.italic(), c.italic);
        EXPECT_EQ(f.strikeOut(), c.strike);
        EXPECT_EQ(f.underline(), c.underline);
    }
    // Writing a font back must give the same text, including the fraction in the size and the
    // order of the four flags.
    EXPECT_EQ(fontToString(fontFromString(QStringLiteral("DejaVu Sans,8.5,1,0,0,1"))),
              QStringLiteral("DejaVu Sans,8.5,1,0,0,1"));
}

TEST_F(ViewerTest, CaptionAndTagByKind) {
    const struct {
        qint16 mode;
        const char* file;
        const char* caption;
        const char* tag;
    } cases[] = {
        {qmLiveData, "", "Live Data", "LiveData"},
        {qmLogFile, "/var/log/bus/Quillmar_Log_20240501_100000.log", "Quillmar_Log_20240501_100000.log", ""},
        // A text opened to be read says so; Edit Script File makes it writable after the load.
        {qmTextEditor, "C:\\scripts\\door.qsc", "door.qsc (read-only)", ""},
        // The script listing has no file name, yet it must not take in live records.
        {qmLoadedScript, "", "Loaded Script - ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        FileViewer* v = makeViewer(c.mode, QString::fromLatin1(c.file));
        // The file name is set before Form_Load runs, and the caption shows its last part for
        // slashes as well as backslashes.
        EXPECT_EQ(v->windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(v->Tag(), QString::fromLatin1(c.tag));
    }
    // A caption stays over a language change; the headings are renewed.
    FileViewer* live = makeViewer();
    // Both texts are changed by hand first, so that the reload has something to keep and something
    // to replace.
    live->setWindowTitle(QStringLiteral("Bus"));
    live->MSFlexGrid1->setTextMatrix(0, 1, QStringLiteral("old"));
    // The language is the one already in use, so the heading is expected back as "Time". The
    // viewer was never shown, which means the reload has to reach hidden windows too.
    ReloadLanguageAllForms(QStringLiteral("EN"));
    EXPECT_EQ(live->windowTitle(), QStringLiteral("Bus"));
    EXPECT_EQ(live->MSFlexGrid1->TextMatrix(0, 1), QStringLiteral("Time"));
}

// The results equal the row count less one half, rounded with halves going to the even number.
// 11.0 becomes 10.5 and gives 10, while 12.0 becomes 11.5 and gives 12; 10.9 becomes 10.4 and
// gives 10. Ordinary rounding would turn 11.0 into 11.
TEST(ViewerGeometry, RowsPerPageRoundHalvesToEven) {
    const struct {
        float rows;
        qint32 page;
    } cases[] = {{10.0f, 10}, {11.0f, 10}, {11.2f, 11}, {12.0f, 12}, {10.9f, 10}, {1.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(rowsPerPageFrom(c.rows), c.page) << c.rows;
}

TEST_F(ViewerTest, PageSizeScrollBarTestAndLastColumnFollowTheGrid) {
    FileViewer* v = shownLiveViewer();
    FlexGrid* g = v->MSFlexGrid1;
    const int h = int(std::lround(scrollBarExtentPixels(g) * twipsPerPixel(Qt::Horizontal)));
    // The height for a horizontal scroll bar is taken off whether or not the bar is shown. The
    // case without a bar is made up for by the extra row in the next check. The division is done
    // in float, the type rowsPerPageFrom takes.
    const float fit = float(g->Height() - (h + 20)) / float(g->RowHeight(0));
    EXPECT_FALSE(v->isHScrollBarShown());
    EXPECT_EQ(v->getRowsPerPage(), rowsPerPageFrom(fit + 1));
    // A page is one row shorter than the rows that fit, but never less than one.
    EXPECT_EQ(v->counters().pageSize, qMax(1, v->getRowsPerPage() - 1));

    // The last column reaches the grid's vertical scroll bar, less a small margin.
    const int edge = g->ColPos(6) + g->ColWidth(6);
    const int scrollBar = int(std::lround(scrollBarExtentPixels(g) * twipsPerPixel(Qt::Vertical)));
    // One pixel of tolerance covers the rounding between pixels and twips.
    EXPECT_NEAR(edge, g->Width() - scrollBar - 6 * twipsPerPixel(Qt::Horizontal), twipsPerPixel(Qt::Horizontal));
    EXPECT_FALSE(g->horizontalScrollBar()->isVisible());

    // Columns together wider than the grid, or one scrolled out of view, mean a horizontal scroll bar.
    g->setColWidth(2, g->Width());
    EXPECT_TRUE(v->isHScrollBarShown());
    EXPECT_EQ(v->getRowsPerPage(), rowsPerPageFrom(fit));
    // Pending events run first, so that the grid is scrolled after it has taken in the wider
    // column.
    QApplication::processEvents();
    g->setLeftCol(3);
    EXPECT_FALSE(g->ColIsVisible(1));
    EXPECT_TRUE(v->isHScrollBarShown());
}

TEST_F(ViewerTest, AutoFilterListIsAsWideAsColumnOneButAtLeast1695Twips) {
    // One width lies below the minimum and one above it: 900 gives a list of 1695 twips, 2500
    // gives a list of 2500.
    for (const char* widths : {"900,1,1,1,1,1", "2500,1,1,1,1,1"}) {
        SaveSetting(QStringLiteral("AppWindowFileViewerColWidths"), QString::fromLatin1(widths));
        FileViewer* v = makeViewer();
        const int expected = qMax(v->MSFlexGrid1->ColWidth(1), FileViewer::kAutoFilterListMinWidth);
        EXPECT_EQ(v->lvw_AutoFilter->columnCount(), 1);
        EXPECT_EQ(v->lvw_AutoFilter->headerItem()->text(0), QStringLiteral("AutoFilter"));
        // The larger width is chosen in twips, the unit of the grid, and then converted, because
        // the tree's columns are measured in pixels.
        EXPECT_EQ(v->lvw_AutoFilter->columnWidth(0), twipsToPixelsX(expected)) << widths;
    }
}

TEST_F(ViewerTest, ViewStyleShowsOneViewAndSetsTheCommands) {
    FileViewer* v = shownLiveViewer();
    // Loading and showing the viewer may have recorded calls of their own, which would spoil the
    // exact comparisons below.
    host.calls.clear();
    v->setDataViewerStyle(1);
    EXPECT_TRUE(v->Text1->isVisible());
    EXPECT_FALSE(v->MSFlexGrid1->isVisible());
    EXPECT_FALSE(v->StatusBar1->isVisible());
    // The whole list is compared, so the order counts as well: first the navigation controls go
    // over to the text box, then the filter is switched off.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("EnableCtrlNavigationControls Text1 0"),
                                       QStringLiteral("EnableAutoFilter 0")}));
    host.calls.clear();
    v->setDataViewerStyle(0);
    EXPECT_FALSE(v->Text1->isVisible());
    EXPECT_TRUE(v->MSFlexGrid1->isVisible());
    EXPECT_TRUE(v->StatusBar1->isVisible());
    // Going back to the grid hands over the navigation controls but does not switch the filter on
    // again.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("EnableCtrlNavigationControls MSFlexGrid1 0")});
    host.calls.clear();
    // A style that is neither 0 nor 1 hides both views and asks nothing of the main window.
    v->setDataViewerStyle(5);
    EXPECT_FALSE(v->Text1->isVisible());
    EXPECT_FALSE(v->MSFlexGrid1->isVisible());
    EXPECT_TRUE(host.calls.isEmpty());
}

// The style chooses between the bus views' grid and text; set while a text editor or the script listing is the
// active window, it leaves that window showing its text.
TEST_F(ViewerTest, ViewStyleLeavesATextWindowShowingItsText) {
    for (const qint16 kind : {qmTextEditor, qmLoadedScript}) {
        SCOPED_TRACE(kind);
        // The listing is put in place before the viewer loads, so that it is there whenever the
        // viewer asks the host for it.
        host.listing = QStringLiteral("ONLOADEVENT()");
        FileViewer* v = makeViewer(kind);
        if (kind == qmTextEditor) v->Text1->setPlainText(QStringLiteral("BEEP"));
        v->show();
        QApplication::processEvents();
        QPlainTextEdit* text = kind == qmTextEditor ? v->Text1 : v->RichTextBox1;
        // The run 0, 1, 0 covers both directions of change as well as the first call on a fresh
        // window.
        for (const int style : {0, 1, 0}) {
            host.calls.clear();
            v->setDataViewerStyle(style);
            EXPECT_TRUE(text->isVisible()) << style;
            for (const QWidget* other : std::initializer_list<const QWidget*>{
                     v->MSFlexGrid1, v->StatusBar1, kind == qmTextEditor ? v->RichTextBox1 : v->Text1})
                EXPECT_FALSE(other->isVisible()) << style << " " << other->objectName().toStdString();
            EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join(u'|').toStdString();
        }
    }
}

TEST_F(ViewerTest, SelectRangeSpansWholeRowsColumnsOrAllCells) {
    FileViewer* v = makeViewer();
    // Row 0 holds the headings, so the eight records take rows 1 to 8. That is where the 8 in the
    // expected selections comes from.
    for (int i = 0; i < 8; ++i) v->AddItem(QStringLiteral("t"), QStringLiteral("c"), qmItemComment);
    FlexGrid* g = v->MSFlexGrid1;
    const struct {
        int kind, first, last;
        int row, col, rowSel, colSel;
    } cases[] = {
        {0, 5, 2, 5, 1, 2, 6},  // whole rows 2 to 5, current row 5
        {1, 3, 4, 1, 3, 8, 4},  // whole columns 3 and 4
        {2, 0, 0, 1, 1, 8, 6},  // every cell
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The first bound becomes the current cell and the last one the far end of the selection,
        // without sorting. Rows 5 to 2 therefore give Row 5 and RowSel 2.
        v->SelectRange(c.kind, c.first, c.last);
        EXPECT_EQ(g->Row(), c.row);
        EXPECT_EQ(g->Col(), c.col);
        EXPECT_EQ(g->RowSel(), c.rowSel);
        EXPECT_EQ(g->ColSel(), c.colSel);
    }
}

TEST_F(ViewerTest, PopupMenuShowsGridItemsAtTheCellOrTheMouse) {
    FileViewer* v = shownLiveViewer();
    for (int i = 0; i < 3; ++i) v->AddItem(QStringLiteral("t"), QStringLiteral("c"), qmItemComment);
    FlexGrid* g = v->MSFlexGrid1;
    g->setRow(2);
    g->setCol(3);
    host.calls.clear();
    v->MSFlexGridPopupMenu(g, false, 0, 0);
    // This is the lower right corner of cell 2.3. The grid's own position is added because the
    // menu point is relative to the viewer, while ColPos and RowPos count from the grid.
    const QPoint corner = g->pos() + QPoint(twipsToPixelsX(g->ColPos(3) + g->ColWidth(3)),
                                           twipsToPixelsY(g->RowPos(2) + g->RowHeight(2)));
    const QStringList expected = {
        QStringLiteral("setMenuVisible mnuPCut 0"),    QStringLiteral("setMenuVisible mnuPCopy 1"),
        QStringLiteral("setMenuVisible mnuPPaste 0"),  QStringLiteral("setMenuVisible mnuPsep1 1"),
        QStringLiteral("setMenuVisible mnuPInsert 0"), QStringLiteral("setMenuVisible mnuPDelete 0"),
        QStringLiteral("setMenuVisible mnuPsep2 0"),   QStringLiteral("setMenuVisible mnuPSelectAll 1"),
        QStringLiteral("setMenuVisible mnuPDetails 1"),
        QStringLiteral("showPopupMenu mnuPopup %1,%2").arg(corner.x()).arg(corner.y())};
    EXPECT_EQ(host.calls, expected);
    // The model leaves out the heading row and column, so its index 1,2 is grid cell 2.3. The menu
    // must open to the right of that cell, not on top of it.
    EXPECT_GT(corner.x(), g->visualRect(g->model()->index(1, 2)).right());

    host.calls.clear();
    // With the mouse flag set, the given point is passed on unchanged and the current cell plays
    // no part.
    v->MSFlexGridPopupMenu(g, true, 40, 50);
    EXPECT_EQ(host.calls.last(), QStringLiteral("showPopupMenu mnuPopup 40,50"));
}

TEST_F(ViewerTest, StatusBarShowsCellSelectionAndRecordCounts) {
    FileViewer* v = shownLiveViewer();
    FlexGrid* g = v->MSFlexGrid1;
    v->UpdateStatusBarStats(g);
    EXPECT_EQ(v->statusPanelText(1), QStringLiteral("1.1"));
    // Without records the panel shows a bare 0 instead of a position and a total.
    EXPECT_EQ(v->statusPanelText(2), QStringLiteral("0"));
    EXPECT_EQ(v->statusPanelText(3), QStringLiteral("Logging"));

    for (int i = 0; i < 40; ++i) v->AddItem(QStringLiteral("t"), QStringLiteral("c"), qmItemComment);
    g->setRow(12);
    g->setCol(3);
    v->UpdateStatusBarStats(g);
    EXPECT_EQ(v->statusPanelText(1), QStringLiteral("12.3"));
    EXPECT_EQ(v->statusPanelText(2), QStringLiteral("12/40"));
    g->setColSel(6);
    g->setRowSel(15);
    // The count is set by hand and no row is really hidden. The panel takes its figure from this
    // field, and the total stays at 40.
    v->HiddenRowCount = 5;
    v->UpdateStatusBarStats(g);
    EXPECT_EQ(v->statusPanelText(1), QStringLiteral("12.3-15.6"));
    EXPECT_EQ(v->statusPanelText(2), QStringLiteral("12/40  (Hidden: 5)"));

    // From here on the same panels show internal counters instead of the user's texts.
    app::DeveloperMode = true;
    // This brings the top and bottom records up to date before the panels print them.
    v->updateRecSet();
    v->UpdateStatusBarStats(g);
    const ViewerCounters& c = v->counters();
    // Both ends are visible, hence the one added: records 1 to 3 would make three rows.
    EXPECT_EQ(v->statusPanelText(1), QStringLiteral("Records:40  Visible Rows:%1  TopRow:%2  BotRow:%3")
                                         .arg(c.bottomRecord - c.topRecord + 1)
                                         .arg(c.topRecord)
                                         .arg(c.bottomRecord));
    EXPECT_EQ(v->statusPanelText(2), QStringLiteral("Page size: %1").arg(c.pageSize));
    EXPECT_EQ(v->statusPanelText(3), QStringLiteral("Pages: %1").arg(c.pageCount));
    // This panel shows the far end of the selection, 15.6, while the last panel shows the whole
    // range from the current cell.
    EXPECT_EQ(v->statusPanelText(4), QStringLiteral("CurrRec: 15.6"));
    EXPECT_EQ(v->statusPanelText(5), QStringLiteral("CurrentStart: 0"));
    EXPECT_EQ(v->statusPanelText(6), QStringLiteral("Row/Col: 12.3-15.6"));
}

TEST_F(ViewerTest, RecordSetTakesTheLastRowAsBottomWhenThePageIsNotFull) {
    FileViewer* v = shownLiveViewer();
    for (int i = 0; i < 3; ++i) v->AddItem(QStringLiteral("t"), QStringLiteral("c"), qmItemComment);
    // The test means something only if the page has room for more than three records. Otherwise
    // the page size and not the last row would set the bottom.
    ASSERT_GT(v->counters().pageSize, 3);
    v->updateRecSet();
    EXPECT_EQ(v->counters().topRecord, 1);
    EXPECT_EQ(v->counters().bottomRecord, 3);
}

TEST_F(ViewerTest, PlaceholderStandsOnlyWhileTheGridIsHidden) {
    FileViewer* v = shownLiveViewer();
    v->HideFlexGrid();
    auto* placeHolder = v->findChild<QLabel*>(QStringLiteral("ctlPlaceHolder1"));
    ASSERT_NE(placeHolder, nullptr);
    EXPECT_EQ(placeHolder->geometry(), v->MSFlexGrid1->geometry());
    EXPECT_FALSE(v->MSFlexGrid1->isVisible());
    // Hiding a grid that is already hidden must not leave a second label behind.
    v->HideFlexGrid();
    EXPECT_EQ(v->findChildren<QLabel*>(QStringLiteral("ctlPlaceHolder1")).size(), 1);
    v->activateWindow();
    v->ShowFlexGrid();
    // The test runs no events between the call and this check, so the label has to be gone at
    // once; one waiting for deleteLater would still be found.
    EXPECT_EQ(v->findChild<QLabel*>(QStringLiteral("ctlPlaceHolder1")), nullptr);
    EXPECT_TRUE(v->MSFlexGrid1->isVisible());
    // The window's own focusWidget() is asked, which names the child holding its focus even if the
    // system has not made the window active.
    EXPECT_EQ(v->focusWidget(), v->MSFlexGrid1);
}

TEST_F(ViewerTest, RowColourLeavesTheCurrentCellAndRaisesNoCellChange) {
    FileViewer* v = makeViewer();
    for (int i = 0; i < 4; ++i) v->AddItem(QStringLiteral("t"), QStringLiteral("c"), 0);
    FlexGrid* g = v->MSFlexGrid1;
    g->setRow(1);
    g->setCol(2);
    g->setRowSel(3);
    int changes = 0;
    // The counter is connected after the selection is set up, so those moves are not counted.
    QObject::connect(g, &FlexGrid::RowColChange, [&] { ++changes; });
    // Row 4 lies outside the selection of rows 1 to 3, so a colouring that moves the current cell
    // and fails to put it back would show in the checks below.
    v->SetRowForeColor(g, 4, kDiscardedColor);
    EXPECT_EQ(changes, 0);
    // The flag must be off again afterwards, or later moves by the user would go unnoticed.
    EXPECT_FALSE(v->suppressRowColChangeEvents);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->RowSel(), 3);
    // Column 6 is the last one, which shows that the colour reaches the end of the row.
    EXPECT_EQ(g->cellForeColor(4, 6), kDiscardedColor);
}

}  // namespace
