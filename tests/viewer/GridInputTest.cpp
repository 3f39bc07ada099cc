// The viewer grid's mouse and keys: block selection, the pop-up menu, the cells' tool-tips, the item details
// on a double click, and paging as the grid scrolls.
#include "viewer/ViewerTestSupport.h"

#include "bus/DeviceNames.h"
#include "frame/core/DialogPresenter.h"
#include "viewer/ItemDetails.h"
#include "viewer/TextMetrics.h"

#include <QAbstractButton>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeWidget>

using namespace qm;

namespace {

// Rows added with AddItem and the records of the log files share this time, so the time column
// gives the tool-tip test one known text.
const QString kTime = QStringLiteral("2012-09-15 08:04:31.045");
// The last record number viewerWithRows adds, and so the last row of a whole-column block: column
// 3 selected in full reads "1,3-8,3".
constexpr int kRows = 8;

// A place on the screen of one grid cell: the widget that shows it and a point inside it.
struct Spot {
    // The point is in this widget's own coordinates. Headings, record numbers and cells are
    // painted by different widgets, so the point means nothing without its area.
    QWidget* area = nullptr;
    QPoint at;
};

// Shared ground for the grid tests: each one sends events to a filled grid, then reads back the
// selection, the recorded host calls, the message boxes and the log lines.
class GridInputTest : public qmtest::ViewerTest {
protected:
    // The details window outlives the call that opened it. Deleting it here keeps loaded() from
    // handing it to the next test, and it goes before the viewers in own_, which die with the
    // fixture.
    void TearDown() override {
        if (ItemDetails* w = ItemDetails::loaded()) delete w;
    }

    // A shown viewer whose grid holds a frame row, a comment row, a row with a one-byte frame and more frames.
    FileViewer* viewerWithRows(ViewerHost* withHost = nullptr) {
        // Without a host argument the viewer reports to the fixture's recording host; a test that
        // passes its own host gets a viewer kept in own_.
        FileViewer* v = withHost ? ownViewer(withHost) : shownLiveViewer();
        FlexGrid* g = v->MSFlexGrid1;
        // The first field goes to column 0, the record number; then come time, frame bytes,
        // source, destination, message and a last column that holds comments. Row 2 leaves columns
        // 2 to 5 empty, and row 3 names a source but no destination.
        const QStringList rows = {
            QStringLiteral("1\t%1\t3B 05 68 A0 01 C1\tGT\tRAD\tStatus\t01"),
            QStringLiteral("2\t%1\t\t\t\t\t! a comment"),
            QStringLiteral("3\t%1\t3B\tGT\t\t\t"),
        };
        for (const QString& row : rows) g->AddItem(row.arg(kTime));
        for (int n = 4; n <= kRows; ++n) g->AddItem(QStringLiteral("%1\t%2\t50 04 68 32 11 1F\tMFL\tRAD\tVol\t11").arg(n).arg(kTime));
        // With the empty row gone, record n sits on grid row n, which lets the tests use one
        // number for both.
        g->RemoveItem(1);  // the empty row the grid starts with
        g->setRow(1);
        g->setCol(1);
        g->setFocus();
        // Cleared last, because moving the cell and taking the focus can make host calls too, and
        // the tests compare the list with exact expectations.
        host.calls.clear();
        return v;
    }

    // Builds a viewer on the given host and keeps ownership in own_, so the caller must not delete
    // the returned pointer.
    FileViewer* ownViewer(ViewerHost* withHost) {
        auto* v = new FileViewer(withHost);
        own_.emplace_back(v);
        // The mode is set before Form_Load, so that loading already runs as a live view.
        v->viewerMode = qmLiveData;
        v->Form_Load();
        v->show();
        // Lets the pending show and layout events run, since spotOf reads header and cell
        // positions that are only settled afterwards.
        QApplication::processEvents();
        return v;
    }

    // Takes grid numbering, where row 0 and column 0 are the fixed cells. Qt's model and headers
    // count data cells from 0, hence the minus ones: grid cell 2,3 is model index 1,2. The cell
    // must be scrolled into view, or the point falls outside the visible area.
    static Spot spotOf(FlexGrid* g, int row, int col) {
        if (row == 0 && col == 0) {
            // The corner of a Qt table is a button that is a direct child of the view; searching
            // direct children only avoids buttons nested deeper.
            auto* corner = g->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
            return {corner, corner->rect().center()};
        }
        if (row == 0) {
            const QHeaderView* h = g->horizontalHeader();
            // The section's left edge plus half its width gives the middle: a section at 120 that
            // is 80 wide gives x = 160.
            return {h->viewport(), QPoint(h->sectionViewportPosition(col - 1) + h->sectionSize(col - 1) / 2,
                                          h->height() / 2)};
        }
        if (col == 0) {
            const QHeaderView* h = g->verticalHeader();
            return {h->viewport(), QPoint(h->width() / 2, h->sectionViewportPosition(row - 1) +
                                                              h->sectionSize(row - 1) / 2)};
        }
        return {g->viewport(), g->visualRect(g->model()->index(row - 1, col - 1)).center()};
    }

    static void send(const Spot& s, QEvent::Type type, Qt::MouseButton button) {
        // Qt reports the buttons still down after the event, so a release carries none, while a
        // press or double click includes its own button.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, s.at, s.area->mapToGlobal(s.at), button, held, Qt::NoModifier);
        // sendEvent runs the handlers before it returns, so callers can check results at once
        // without an event loop.
        QApplication::sendEvent(s.area, &e);
    }

    static void click(FlexGrid* g, int row, int col, Qt::MouseButton button = Qt::RightButton) {
        // The spot is worked out once, so press and release hit the same point even if the press
        // changes the grid.
        const Spot s = spotOf(g, row, col);
        send(s, QEvent::MouseButtonPress, button);
        send(s, QEvent::MouseButtonRelease, button);
    }

    // Returns the tip text the grid holds after the move. Qt does not deliver a move without a
    // held button to a widget that has mouse tracking off, so the area must have it on.
    static QString hover(FlexGrid* g, const Spot& s) {
        QMouseEvent move(QEvent::MouseMove, s.at, s.area->mapToGlobal(s.at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(s.area, &move);
        return g->ToolTipText();
    }

    // Sends the press only, with no release. A press the target does not accept travels on to its
    // parents, as a typed key would.
    static void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent e(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &e);
    }

    // The selected block as "row,col-rowSel,colSel".
    static QString block(const FlexGrid* g) {
        // The first pair is the current cell and the second the far end of the block: Row 1, Col
        // 1, RowSel 3 and ColSel 4 read "1,1-3,4".
        return QStringLiteral("%1,%2-%3,%4").arg(g->Row()).arg(g->Col()).arg(g->RowSel()).arg(g->ColSel());
    }

    // Message boxes are recorded in the host's call list, so their order with the pop-up shows.
    void boxesInCalls() {
        // Only the text goes into the call list; style and title are checked through
        // dialogs.messages.
        dialogs.onMessage = [this](const qmtest::RecordingDialogs::Message& m) {
            host.calls.append(QStringLiteral("box ") + m.text);
        };
    }

    // Keeps the recorded order and drops the other host calls, such as EnableEditingControls, so a
    // test can compare the exact sequence of boxes and pop-ups.
    QStringList popupAndBoxes() const {
        QStringList out;
        for (const QString& c : host.calls)
            if (c.startsWith(QLatin1String("box ")) || c.startsWith(QLatin1String("showPopupMenu"))) out.append(c);
        return out;
    }

    // The expected call for a click at this spot. The point is taken through twips and back, so
    // any rounding in that conversion is part of the expectation, and the grid's own position is
    // then added.
    QString popupAt(FlexGrid* g, const Spot& s) const {
        // mapTo needs the grid to be an ancestor of the area, which holds for its viewport, its
        // headers and its corner button.
        const QPoint p = s.area->mapTo(g, s.at);
        return QStringLiteral("showPopupMenu mnuPopup %1,%2")
            .arg(g->x() + twipsToPixelsX(pixelsToTwipsX(p.x())))
            .arg(g->y() + twipsToPixelsY(pixelsToTwipsY(p.y())));
    }

    std::vector<std::unique_ptr<FileViewer>> own_;
};

TEST_F(GridInputTest, KeysOfTheGridGoThroughItsOwnTableOnce) {
    FileViewer* v = viewerWithRows();
    FlexGrid* g = v->MSFlexGrid1;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier;
    // An empty call list means the key must reach neither KeyDown nor the pop-up. The second
    // number after KeyDown is the modifier mask: Shift gives 1 and Alt adds 4, so Alt+Shift+F4
    // ends in 5.
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QStringList calls;
    } cases[] = {
        {"Ctrl+Shift+W", Qt::Key_W, ctrl | shift, {}},
        {"Alt+Space", Qt::Key_Space, alt, {}},
        {"plain F10", Qt::Key_F10, {}, {}},
        // The Alt key's own press carries the Alt mask in Qt's reading of it.
        {"Alt alone", Qt::Key_Alt, {}, {}},
        {"Alt with Find Next", Qt::Key_F4, alt, {}},
        {"Alt+Shift+F4 goes on", Qt::Key_F4, alt | shift, {QStringLiteral("KeyDown 115 5")}},
        {"Shift+F4 goes on", Qt::Key_F4, shift, {QStringLiteral("KeyDown 115 1")}},
        {"a letter goes on once", Qt::Key_A, {}, {QStringLiteral("KeyDown 65 0")}},
        {"Page Down goes on", Qt::Key_PageDown, {}, {QStringLiteral("KeyDown 34 0")}},
        {"context key with Ctrl", Qt::Key_Menu, ctrl, {}},
        {"Shift+F10", Qt::Key_F10, shift, {QStringLiteral("showPopupMenu")}},
        {"context key", Qt::Key_Menu, {}, {QStringLiteral("showPopupMenu")}},
        {"Shift+context key", Qt::Key_Menu, shift, {QStringLiteral("showPopupMenu")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The focus is restored for each case, because the pop-up keys work only while the grid is
        // the active control; the list is cleared after that, so calls made on taking the focus do
        // not count.
        g->setFocus();
        host.calls.clear();
        press(g, c.key, c.modifiers);
        QStringList seen;
        for (const QString& call : host.calls) {
            if (call.startsWith(QLatin1String("KeyDown"))) seen.append(call);
            // The position is cut off here, as this test only asks whether the pop-up opened.
            if (call.startsWith(QLatin1String("showPopupMenu"))) seen.append(QStringLiteral("showPopupMenu"));
        }
        // The whole list is compared, so a key handled twice shows as two entries and fails.
        EXPECT_EQ(seen, c.calls);
        // None of these keys may close the window, Alt+F4 and Ctrl+Shift+W included.
        EXPECT_TRUE(v->isVisible());
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // The grid still does its own part: the arrows move the cell.
    g->setRow(1);
    press(g, Qt::Key_Down, {});
    EXPECT_EQ(g->Row(), 2);

    // Space selects whole rows, whole columns or everything; Ctrl+W closes the window.
    g->setRow(2);
    g->setCol(3);
    // Rows 2 to 3 are selected in column 3; Shift+Space keeps those rows and widens them to
    // columns 1 to 6.
    g->setRowSel(3);
    press(g, Qt::Key_Space, shift);
    EXPECT_EQ(block(g), QStringLiteral("2,1-3,6"));
    g->setRow(2);
    g->setCol(3);
    // Ctrl+Space does the reverse: it keeps column 3 and takes rows 1 to 8.
    press(g, Qt::Key_Space, ctrl);
    EXPECT_EQ(block(g), QStringLiteral("1,3-%1,3").arg(kRows));
    press(g, Qt::Key_Space, ctrl | shift);
    EXPECT_EQ(block(g), QStringLiteral("1,1-%1,6").arg(kRows));
    // Must stay the last key of the test, since it closes the viewer.
    press(g, Qt::Key_W, ctrl);
    EXPECT_FALSE(v->isVisible());
}

TEST_F(GridInputTest, ShiftF10OpensThePopupOnlyWhenTheGridIsTheActiveControl) {
    FileViewer* v = viewerWithRows();
    // A hidden widget does not get the keyboard focus, so the text box is shown before it is given
    // it.
    v->Text1->show();
    v->Text1->setFocus();
    // The handler is called directly with the same arguments both times, which leaves the focus as
    // the only difference.
    v->MSFlexGrid1_KeyDown(keys::F10, keys::ShiftMask);
    EXPECT_TRUE(host.callsStartingWith(QStringLiteral("showPopupMenu")).isEmpty());
    v->MSFlexGrid1->setFocus();
    v->MSFlexGrid1_KeyDown(keys::F10, keys::ShiftMask);
    EXPECT_EQ(host.callsStartingWith(QStringLiteral("showPopupMenu")).size(), 1);
}

TEST_F(GridInputTest, RightClickOnAFixedCellSelectsItsRowsOrColumnsThenBoxThenPopup) {
    FileViewer* v = viewerWithRows();
    FlexGrid* g = v->MSFlexGrid1;
    boxesInCalls();
    const QString last = QString::number(kRows);
    const struct {
        const char* name;
        int row, col;
        QString block;
    } cases[] = {
        {"column heading", 0, 3, QStringLiteral("1,3-%1,3").arg(last)},
        {"record number", 2, 0, QStringLiteral("2,1-2,6")},
        {"corner", 0, 0, QStringLiteral("1,1-%1,6").arg(last)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a cell outside two of the expected blocks and away from the first cell of
        // all three, so an unchanged selection cannot pass.
        g->setRow(5);
        g->setCol(5);
        const Spot s = spotOf(g, c.row, c.col);
        // The box quotes the clicked cell's own text, so a right click on the record number of row
        // 2 ends in "Heading=2".
        const QString box = QStringLiteral("box Heading clicked: Heading=") + g->TextMatrix(c.row, c.col);
        // The second click on the same cell keeps the selection and shows the box again.
        for (int click = 1; click <= 2; ++click) {
            SCOPED_TRACE(click);
            host.calls.clear();
            dialogs.messages.clear();
            this->click(g, c.row, c.col);
            EXPECT_EQ(block(g), c.block);
            // Exact equality checks three things at once: one box, one pop-up, and the box first.
            EXPECT_EQ(popupAndBoxes(), (QStringList{box, popupAt(g, s)}));
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_EQ(dialogs.messages[0].style, box::OkOnly);
            EXPECT_EQ(dialogs.messages[0].title, app::AppTitle);
            EXPECT_EQ(g, v->focusWidget());
            EXPECT_TRUE(host.calls.contains(QStringLiteral("EnableEditingControls")));
        }
    }
    // Ties the grid's row 0 to the visible header, whose items count from 0; the check for text
    // after it shows that the heading quoted in the box was not blank.
    EXPECT_EQ(g->TextMatrix(0, 3), g->horizontalHeaderItem(2)->text());
    EXPECT_FALSE(g->TextMatrix(0, 3).isEmpty());
}

TEST_F(GridInputTest, RightClickOnADataCellKeepsTheBlockOrMovesTheCellOutsideIt) {
    FileViewer* v = viewerWithRows();
    FlexGrid* g = v->MSFlexGrid1;
    boxesInCalls();
    // The current cell is set before the far corner, giving rows 1 to 3 and columns 1 to 4. Calls
    // made while selecting are dropped.
    const auto selectBlock = [&] {
        g->setRow(1);
        g->setCol(1);
        g->setRowSel(3);
        g->setColSel(4);
        host.calls.clear();
    };

    selectBlock();
    // Cell 2,2 lies inside the block, so the block stays whole; 5,5 below lies outside, so the
    // selection shrinks to that one cell.
    click(g, 2, 2);
    EXPECT_EQ(block(g), QStringLiteral("1,1-3,4"));
    EXPECT_EQ(popupAndBoxes(), QStringList{popupAt(g, spotOf(g, 2, 2))});

    selectBlock();
    click(g, 5, 5);
    EXPECT_EQ(block(g), QStringLiteral("5,5-5,5"));
    EXPECT_EQ(popupAndBoxes(), QStringList{popupAt(g, spotOf(g, 5, 5))});
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // A left click only selects, as the grid does.
    host.calls.clear();
    click(g, 4, 2, Qt::LeftButton);
    EXPECT_EQ(block(g), QStringLiteral("4,2-4,2"));
    EXPECT_TRUE(popupAndBoxes().isEmpty());
}

TEST_F(GridInputTest, AnyClickClosesTheFilterDropDown) {
    FileViewer* v = viewerWithRows();
    FlexGrid* g = v->MSFlexGrid1;
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        // Shown again for each button, because the first click has already hidden it.
        v->lvw_AutoFilter->show();
        click(g, 3, 2, button);
        EXPECT_FALSE(v->lvw_AutoFilter->isVisible()) << button;
    }
    // The left click moved the cell to 3,2; the right click then fell inside that one-cell block
    // and left it alone.
    EXPECT_EQ(block(g), QStringLiteral("3,2-3,2"));
}

TEST_F(GridInputTest, ToolTipsShowTheCellAndNameTheDevicesFromTheStandardTable) {
    FileViewer* v = viewerWithRows();
    FlexGrid* g = v->MSFlexGrid1;
    const QString gtLong = getDeviceName(0x3B, false, false);
    const QString radLong = getDeviceName(0x68, false, false);
    // The tips must use the same names in both modes. If the two names for 0x3B were equal, the
    // E31 pass could not tell the right table from the other one.
    ASSERT_NE(gtLong, getDeviceName(0x3B, false, true)) << "the dialects name GT alike: the case shows nothing";
    const struct {
        const char* name;
        int row, col;
        bool developer;
        // A tip is the cell's text with a space on each side, but an empty cell gives an empty
        // tip, not two spaces. Device cells add the long name, unless the row's frame is too
        // short, as the single byte in row 3 is.
        QString tip;
    } cases[] = {
        {"time", 1, 1, false, QStringLiteral(" %1 ").arg(kTime)},
        {"heading", 0, 3, false, QLatin1Char(' ') + g->TextMatrix(0, 3) + QLatin1Char(' ')},
        {"record number", 2, 0, false, QStringLiteral(" 2 ")},
        {"record number, developer", 2, 0, true, QStringLiteral(" 2  [Grid Row 2] ")},
        {"source", 1, 3, false, QStringLiteral(" GT  - %1 ").arg(gtLong)},
        {"destination", 1, 4, false, QStringLiteral(" RAD  - %1 ").arg(radLong)},
        {"source of a frame too short for names", 3, 3, false, QStringLiteral(" GT ")},
        {"message", 1, 5, false, QStringLiteral(" Status ")},
        {"empty cell", 2, 3, false, QString()},
    };
    for (const bool e31 : {false, true}) {
        app::E31Mode = e31;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (e31 ? " (E31)" : ""));
            app::DeveloperMode = c.developer;
            // A marker text, so a move that leaves the old tip in place fails, above all for the
            // empty cell.
            g->setToolTipText(QStringLiteral("before"));
            EXPECT_EQ(hover(g, spotOf(g, c.row, c.col)), c.tip);
        }
    }
    app::DeveloperMode = false;

    // Below the last row there is no cell: the tip goes, and nothing fails.
    g->setToolTipText(QStringLiteral("before"));
    EXPECT_EQ(hover(g, Spot{g->viewport(), QPoint(5, g->viewport()->height() - 2)}), QString());
    // The count includes the heading row, so two data rows remain and the same point is tried
    // again on a shorter grid.
    g->setRows(3);
    EXPECT_EQ(hover(g, Spot{g->viewport(), QPoint(5, g->viewport()->height() - 2)}), QString());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(GridInputTest, ToolTipsAreShownAsPlainText) {
    FileViewer* v = viewerWithRows();
    FlexGrid* g = v->MSFlexGrid1;
    // Text that reads as markup: shown unescaped, the tags would vanish and the tip would read
    // "bold & more".
    g->setTextMatrix(2, 6, QStringLiteral("<b>bold</b> & more"));
    const Spot s = spotOf(g, 2, 6);
    EXPECT_EQ(hover(g, s), QStringLiteral(" <b>bold</b> & more "));
    // A move only sets the text; this event is what makes Qt put the tip on the screen, where
    // QToolTip::text() can read it.
    QHelpEvent help(QEvent::ToolTip, s.at, s.area->mapToGlobal(s.at));
    QApplication::sendEvent(s.area, &help);
    const QString shown = QToolTip::text();
    QTextDocument document;
    // Parsing the shown text as HTML and taking the plain text back must give the original
    // characters, whatever escaping was used.
    document.setHtml(shown);
    EXPECT_EQ(document.toPlainText().trimmed(), QStringLiteral("<b>bold</b> & more"));
    // The tip belongs to the whole application, so it is hidden before another test can find it.
    QToolTip::hideText();
}

TEST_F(GridInputTest, DoubleClickShowsTheItemDetailsOfTheRow) {
    FileViewer* v = viewerWithRows();
    FlexGrid* g = v->MSFlexGrid1;
    const Spot s = spotOf(g, 4, 2);
    // The order Qt delivers for a double click: the second press arrives as the double-click
    // event, between two releases.
    send(s, QEvent::MouseButtonPress, Qt::LeftButton);
    send(s, QEvent::MouseButtonRelease, Qt::LeftButton);
    send(s, QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(s, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(host.callsStartingWith(QStringLiteral("ShowItemDetails")),
              QStringList{QStringLiteral("ShowItemDetails MSFlexGrid1 4")});

    // Without a main window that says otherwise, the viewer's host opens the window itself.
    ViewerHost plain;
    FileViewer* w = viewerWithRows(&plain);
    FlexGrid* grid = w->MSFlexGrid1;
    const Spot row1 = spotOf(grid, 1, 2);
    send(row1, QEvent::MouseButtonPress, Qt::LeftButton);
    send(row1, QEvent::MouseButtonRelease, Qt::LeftButton);
    // No second release follows, so the window must already be open when the double-click event
    // returns.
    send(row1, QEvent::MouseButtonDblClick, Qt::LeftButton);
    ItemDetails* details = ItemDetails::loaded();
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isVisible());
    ASSERT_GE(details->txt_Data.size(), 4);
    EXPECT_EQ(details->txt_Data[1]->text(), QStringLiteral("3B 05 68 A0 01 C1"));
    EXPECT_EQ(details->txt_Data[2]->text(), QStringLiteral("GT  ") + getDeviceName(0x3B, false, false));

    // Another grid asks: the window shows that grid's row, not the first grid's.
    g->setRow(5);
    // Row 5 here and row 1 of the other grid hold different frames, so the data text shows which
    // grid was read. The window is looked up again in case it was replaced.
    plain.ShowItemDetails(g, 5);
    ItemDetails* again = ItemDetails::loaded();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->windowTitle().contains(QStringLiteral("5"))) << again->windowTitle();
    EXPECT_EQ(again->txt_Data[1]->text(), QStringLiteral("50 04 68 32 11 1F"));
}

TEST_F(GridInputTest, AFailingHandlerReportsUnderItsOwnName) {
    FileViewer* v = viewerWithRows();
    FlexGrid* g = v->MSFlexGrid1;
    const struct {
        const char* handler;
        // The host call made to fail. Each action reaches it through the handler named beside it;
        // Shift+F4, for one, is a key the grid passes on to KeyDown.
        const char* failOn;
        std::function<void()> act;
    } cases[] = {
        {"MSFlexGrid1_DblClick", "ShowItemDetails", [&] { v->MSFlexGrid1_DblClick(); }},
        {"MSFlexGrid1_KeyDown", "KeyDown", [&] { press(g, Qt::Key_F4, Qt::ShiftModifier); }},
        {"MSFlexGrid1_MouseUp", "showPopupMenu", [&] { click(g, 2, 2); }},
        {"MSFlexGrid1_GotFocus", "EnableEditingControls", [&] { v->MSFlexGrid1_GotFocus(); }},
        {"MSFlexGrid1_SelChange", "EnableEditingControls", [&] { v->MSFlexGrid1_SelChange(); }},
        {"MSFlexGrid1_RowColChange", "EnableCtrlNavigationControls", [&] { v->MSFlexGrid1_RowColChange(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        dialogs.messages.clear();
        log.lines.clear();
        // The failure is armed just around the action, so neither the setup of a case nor the
        // checks after it can set it off.
        host.failOn = QString::fromLatin1(c.failOn);
        c.act();
        host.failOn.clear();
        ASSERT_FALSE(dialogs.messages.isEmpty());
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Host failure")));
        const QString source = QStringLiteral("! ERROR: Quillmar.") + QString::fromLatin1(c.handler);
        // The handler name must end the line or be followed by a dot, so a longer handler name
        // that merely begins the same does not count.
        EXPECT_TRUE(std::any_of(log.lines.cbegin(), log.lines.cend(),
                                [&](const QString& line) { return line == source || line.startsWith(source + '.'); }))
            << log.lines.join(QLatin1Char('\n')).toStdString();
    }
    // After all six failures the viewer is still open and its rows are intact.
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(g->Rows() - 1, kRows);
}

TEST_F(GridInputTest, SelectionAndCellChangesKeepTheMainWindowInStep) {
    FileViewer* v = viewerWithRows();
    FlexGrid* g = v->MSFlexGrid1;
    // Stretches the block from cell 1,1 to row 3. The window follows with the record of the far
    // row, 3, and the panel text "1.1-3.1".
    g->setRowSel(3);
    EXPECT_EQ(host.calls.mid(0, 2), (QStringList{QStringLiteral("EnableEditingControls"),
                                                 QStringLiteral("EnableCtrlNavigationControls MSFlexGrid1 0")}));
    EXPECT_EQ(v->counters().selectedRecord, 3);
    EXPECT_EQ(v->statusPanelText(1), QStringLiteral("1.1-3.1"));

    // A row moved to by the window's own code is left where it is; otherwise it comes into view.
    g->setRows(200);
    // Moving to row 150 with the events suppressed keeps the handler from scrolling, so the direct
    // call below is what brings the row to the top.
    v->suppressRowColChangeEvents = true;
    g->setRow(150);
    v->suppressRowColChangeEvents = false;
    g->scrollToTop();
    v->MSFlexGrid1_RowColChange();
    EXPECT_EQ(g->TopRow(), 150);
    EXPECT_EQ(v->counters().topRecord, 0);  // row 150 has no record number
    g->setTopRow(1);
    // With the flag up, the same call must leave the view at row 1, although the current cell is
    // still in row 150.
    v->suppressRowColChangeEvents = true;
    v->MSFlexGrid1_RowColChange();
    EXPECT_EQ(g->TopRow(), 1);
}

class GridScrollTest : public GridInputTest {
protected:
    // Writes one comment record per line, numbered from 1, and returns the path. padTo is the
    // number of spaces added to each line, not a total width; the file is closed on return, so a
    // viewer can read it in full.
    QString writeLog(const QString& name, int records, int padTo = 0) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        // An EXPECT, because the fatal ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray pad(qMax(0, padTo), ' ');
        for (int i = 1; i <= records; ++i)
            file.write((kTime + QStringLiteral(":  ! comment %1").arg(i)).toLatin1() + pad + "\r\n");
        return path;
    }

    QTemporaryDir dir_;
};

TEST_F(GridScrollTest, TheLiveViewKeepsItsRowsWhereverItScrolls) {
    FileViewer* live = viewerWithRows();
    FlexGrid* g = live->MSFlexGrid1;
    for (int n = kRows + 1; n <= 100; ++n) g->AddItem(QStringLiteral("%1\t%2\t\t\t\t\t! c").arg(n).arg(kTime));
    g->setTopRow(60);
    EXPECT_EQ(g->Rows() - 1, 100);
    EXPECT_EQ(live->counters().topRecord, 60);
    g->verticalScrollBar()->setValue(g->verticalScrollBar()->maximum());
    // Asks for one more page when the bar is already at its end; a view that paged records in and
    // out would change its rows here.
    g->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(g->Rows() - 1, 100);
    EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("1"));
    EXPECT_EQ(g->TextMatrix(100, 0), QStringLiteral("100"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(GridScrollTest, ALargeLogPagesInRecordsAtTheGridsEdge) {
    // Records padded to 100 bytes: 200,000 of them make the file large.
    const QString path = writeLog(QStringLiteral("large.log"), 200'000, 60);
    ASSERT_GE(QFileInfo(path).size(), 20'000'000);
    FileViewer* v = shownLogViewer(path);
    // Paging depends on a finished index and on large file mode, so the test stops here if either
    // is missing.
    ASSERT_TRUE(v->FileIsIndexed);
    ASSERT_TRUE(v->logIndex().largeFileMode);
    FlexGrid* grid = v->MSFlexGrid1;
    const LogGridWindow before = v->loadedRecords();
    ASSERT_EQ(before.first, 1);
    grid->setFocus();
    // Reaching the end of the bar is what loads further records, so the last loaded record must
    // lie beyond the earlier one.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    EXPECT_GT(v->loadedRecords().last, before.last);
    // Updates must be on after the load, or the grid would no longer repaint.
    EXPECT_TRUE(grid->updatesEnabled());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

}  // namespace
