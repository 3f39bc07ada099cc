// The bezel frame and the 16:9 E38/E39/X5 table: the numbers its layout rules give, the rules themselves as
// invariants, and the window built from it.
#include "ObmFixture.h"

#include "emulators/obm/BezelFrame.h"
#include "emulators/obm/BezelLayout.h"
#include "support/ErrorMatchers.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QPushButton>
#include <QTemporaryDir>

#include <map>
#include <set>

using namespace qm;
using namespace qm::obm;
using namespace qmtest;

namespace {

// Follows a bezel from its arithmetic to the finished window. The frame and caption functions are
// checked with plain numbers, then the first table and the parser's refusals, and last the window
// that places real widgets from such a table. Model 0 is the table tested here, so the same
// figures, such as the LCD at (155, 135), return in the window tests as whole pixels. Table paths
// are shared by the class and not held by one window, so a test that replaces one has to put it
// back.
TEST(BezelFrame, GapsGiveTheFrameTheLcdAndTheWindowsInnerArea) {
    struct Case {
        FrameGaps gaps;
        QRectF frame, lcd;
        QSizeF inner;
    };
    // The gaps are the two sides, then top and bottom, around an LCD of 400 by 234. In the first
    // case the frame is 145 + 400 + 145 = 690 wide and 35 + 234 + 50 = 319 high; it starts at (10,
    // 100), which puts the LCD at (155, 135). The inner area adds 10 on the right and below: 710
    // by 429.
    const Case cases[] = {
        {{145, 145, 35, 50}, {10, 100, 690, 319}, {155, 135, 400, 234}, {710, 429}},
        {{80, 80, 15, 15}, {10, 100, 560, 264}, {90, 115, 400, 234}, {580, 374}},
    };
    for (const Case& c : cases) {
        const FramePlacement p = frameForGaps(c.gaps);
        EXPECT_EQ(p.frame, c.frame);
        EXPECT_EQ(p.lcd, c.lcd);
        EXPECT_EQ(innerSizeForFrame(p.frame), c.inner);
    }
}

// The last argument picks the alignment: 0 puts the blanks after the text, 1 before it, and 2
// leaves the text as it is. At a width of 150 even alignment 0 adds nothing.
TEST(BezelFrame, CaptionsArePaddedOnlyOnButtonsWiderThan200) {
    const QFontMetricsF metrics{QFont()};
    EXPECT_EQ(alignedCaption(QStringLiteral("Menu"), 150, metrics, 0), QStringLiteral("Menu"));
    const QString left = alignedCaption(QStringLiteral("Menu"), 300, metrics, 0);
    EXPECT_TRUE(left.startsWith(QStringLiteral("Menu ")));
    EXPECT_GE(metrics.horizontalAdvance(left), 100);
    // Taking one blank away must drop the text below 100 again, which proves the padding stops at
    // the first blank that reaches it.
    EXPECT_LT(metrics.horizontalAdvance(left.chopped(1)), 100) << "no blank more than needed";
    const QString right = alignedCaption(QStringLiteral("Menu"), 300, metrics, 1);
    EXPECT_TRUE(right.endsWith(QStringLiteral(" Menu")));
    EXPECT_EQ(alignedCaption(QStringLiteral("Menu"), 300, metrics, 2), QStringLiteral("Menu"));
}

// The table as its controls: (control, index) -> rectangle in the table's unit.
std::map<std::pair<BezelControl, int>, BezelItem> itemsByControl(const BezelTable& t) {
    // The key needs both parts because indexes start again for each control: a button 0 and an LED
    // 0 can stand in the same table.
    std::map<std::pair<BezelControl, int>, BezelItem> m;
    for (const BezelItem& i : t.items) m[{i.control, i.index}] = i;
    return m;
}

TEST(BezelTables, The16x9E38TableHoldsTheNumbersItsRulesGive) {
    const BezelTable t = loadBezelTable(QStringLiteral(":/obm/bezels/16x9_e38e39x5.json"));
    EXPECT_EQ(t.model, QStringLiteral("16:9 E38,E39,X5"));
    EXPECT_FALSE(t.twips);
    // The gaps are optional, and the next line dereferences them, so the test must stop here if
    // they are absent.
    ASSERT_TRUE(t.gaps);
    const FramePlacement frame = frameForGaps(*t.gaps);
    EXPECT_EQ(frame.lcd, QRectF(155, 135, 400, 234));
    auto m = itemsByControl(t);
    const auto button = [&](int code) { return m.at({BezelControl::Button, code}).rect; };
    EXPECT_EQ(button(56).topLeft(), QPointF(26, 122));
    EXPECT_EQ(button(8).x(), 571);
    EXPECT_EQ(m.at({BezelControl::OnLed, 0}).rect.topLeft(), QPointF(123, 313.8));
    EXPECT_EQ(m.at({BezelControl::VolumeControl, 0}).rect.topLeft(), QPointF(48.6, 328.32));
    EXPECT_EQ(m.at({BezelControl::Button, 48}).caption, QStringLiteral("RAD-BM"));

    // Row tops, shared by both columns.
    const double tops[] = {122, 151, 180, 209, 238, 267};
    // A row with a single key names it twice, so that every row is a pair of numbers; the touch
    // check skips those.
    const int left[][2] = {{56, 56}, {17, 2}, {1, 19}, {18, 3}, {49, 33}, {35, 48}};
    const int right[][2] = {{36, 36}, {8, 8}, {20, 7}, {4, 15}, {16, 0}, {52, 52}};
    for (int row = 0; row < 6; ++row) {
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(button(left[row][side]).y(), tops[row]) << left[row][side];
            EXPECT_EQ(button(right[row][side]).y(), tops[row]) << right[row][side];
        }
        // Pair buttons touch and share top and height.
        for (const auto& pair : {left[row], right[row]}) {
            if (pair[0] == pair[1]) continue;
            EXPECT_EQ(button(pair[0]).right(), button(pair[1]).left()) << pair[0];
            EXPECT_EQ(button(pair[0]).height(), button(pair[1]).height());
        }
    }
    // Both columns lie 16 inside the frame; the knob and volume control reach above the LCD's bottom and end
    // inside the frame.
    EXPECT_EQ(button(56).left() - frame.frame.left(), 16);
    // The frame runs from 10 to 700, so the columns start at 26 and end at 684.
    EXPECT_EQ(frame.frame.right() - button(52).right(), 16);
    for (const BezelControl round : {BezelControl::VolumeControl, BezelControl::Knob}) {
        const QRectF r = m.at({round, 0}).rect;
        // The LCD ends at 135 + 234 = 369 and the frame at 100 + 319 = 419; the volume control,
        // for instance, starts at 328.32.
        EXPECT_LT(r.top(), frame.lcd.bottom());
        EXPECT_LT(r.bottom(), frame.frame.bottom());
    }
    // Which codes are shown: the 20 column keys, ON and BM; never 32, 34, 50, 51.
    std::set<int> codes;
    int arrows = 0;
    for (const BezelItem& i : t.items) {
        if (i.control == BezelControl::Button) codes.insert(i.index);
        if (i.control == BezelControl::Volume || i.control == BezelControl::KnobTurn) ++arrows;
    }
    EXPECT_EQ(codes, (std::set<int>{56, 17, 1, 18, 2, 19, 3, 49, 33, 35, 48, 36, 8, 20, 7, 4, 15, 16, 0, 52, 6, 5}));
    EXPECT_EQ(arrows, 4);
}

// Every way of being malformed must raise the same error, so a caller has one case to handle.
TEST(BezelTables, MalformedTablesAreRefused) {
    // Each text has one fault: no JSON, an unknown unit, three gaps instead of four, a button
    // index beyond 56, an unknown control, a missing height, and a frame rectangle of three
    // numbers.
    const char* tables[] = {
        "not json",
        R"({"unit": "inch", "frame": {"gaps": [1,1,1,1]}, "items": []})",
        R"({"unit": "px", "frame": {"gaps": [1,1,1]}, "items": []})",
        R"({"unit": "px", "frame": {"gaps": [1,1,1,1]}, "items": [{"control": "button", "index": 57, "x": 0, "y": 0, "w": 1, "h": 1}]})",
        R"({"unit": "px", "frame": {"gaps": [1,1,1,1]}, "items": [{"control": "lamp", "x": 0, "y": 0, "w": 1, "h": 1}]})",
        R"({"unit": "px", "frame": {"gaps": [1,1,1,1]}, "items": [{"control": "led", "index": 1, "x": 0, "y": 0, "w": 1}]})",
        R"({"unit": "twips", "frame": {"rect": [1,1,1]}, "lcd": [0,0,1,1], "items": []})",
    };
    for (const char* json : tables) {
        SCOPED_TRACE(json);
        EXPECT_QM_ERROR(parseBezelTable(QByteArray(json)), err::InvalidCall);
    }
}

class BezelWindow : public ObmTest {
protected:
    // One text per bezel, so that two states compare in a single step.
    static QString snapshot(BmbtWindow& w) { return bezelControls(w).join(QLatin1Char('\n')); }
};

TEST_F(BezelWindow, TheFirstBezelIsBuiltWithTextCaptionsAndTheWindowFitsIt) {
    BmbtWindow& w = window();
    EXPECT_EQ(w.LCD_Bkgnd->geometry(), QRect(155, 135, 400, 234));
    EXPECT_EQ(w.BMBTframe->geometry(), QRect(10, 100, 690, 319));
    EXPECT_EQ(w.size(), QSize(710, 429));
    int keys = 0;
    // isVisibleTo tells whether the key would show with the window, so the count does not depend
    // on the window being on screen. The 22 are the 20 column keys, ON and BM.
    for (EmuButton* b : w.Cmd_Button) keys += b->isVisibleTo(&w);
    EXPECT_EQ(keys, 22);
    EXPECT_EQ(w.Cmd_Button[56]->geometry().topLeft(), QPoint(26, 122));
    EXPECT_EQ(w.OnLED->geometry().topLeft(), QPoint(123, 314)) << "313.8 made whole at placement";
    // No symbol fonts here: every key keeps its text.
    EXPECT_EQ(w.Cmd_Button[0x07]->text(), QStringLiteral("CLOCK"));
    EXPECT_EQ(w.Cmd_Button[0x00]->text(), QStringLiteral("\u00A6>"));
    EXPECT_EQ(w.Cmd_Button[0x30]->text(), QStringLiteral("RAD-BM"));
    for (ShapeWidget* led : w.Shp_LED) EXPECT_TRUE(led->isVisibleTo(&w));
}

TEST_F(BezelWindow, ChoosingTheModelAgainGivesTheSameBezelAndUnloadRectLeavesRectZero) {
    BmbtWindow& w = window();
    const QString first = snapshot(w);
    // Covers choosing the current model again as well as leaving it and coming back.
    for (const int model : {0, 1, 0}) {
        w.Cbo_Type->setCurrentIndex(model);
        w.Cbo_Type_Click();
    }
    EXPECT_EQ(snapshot(w), first);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Stands in for a layout with panels. Rectangle 0 is shown first so that the hiding can be
    // observed.
    for (int i = 0; i < 4; ++i) w.Rect.append(new ShapeWidget(ShapeWidget::Shape::Rectangle, &w));
    w.Rect[0]->show();
    w.UnloadRect();
    ASSERT_EQ(w.Rect.size(), 1);
    EXPECT_FALSE(w.Rect[0]->isVisibleTo(&w));
    // A second call finds only rectangle 0 and must leave it in place.
    w.UnloadRect();
    EXPECT_EQ(w.Rect.size(), 1);
}

TEST_F(BezelWindow, AFailingBuilderShowsOneBoxAndTheWindowStaysOpen) {
    QTemporaryDir tables;
    const QString broken = tables.path() + QStringLiteral("/broken.json");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Valid JSON, but the knob lacks its y, width and height, so the parser refuses it.
    f.write(R"({"unit": "px", "frame": {"gaps": [145,145,35,50]}, "items": [{"control": "knob", "x": 1}]})");
    // Closing writes out the buffered text before the window reads the file.
    f.close();
    BmbtWindow& w = window();
    const QString previous = BmbtWindow::bezelTablePath(1);
    BmbtWindow::setBezelTablePath(1, broken);
    w.Cbo_Type->setCurrentIndex(1);
    w.Cbo_Type_Click();
    // Put back before the first assertion, since a failing ASSERT leaves the test at once and
    // later tests would get the broken table.
    BmbtWindow::setBezelTablePath(1, previous);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].title.startsWith(QStringLiteral("Cannot draw monitor")));
    // The log names the handler first and then the function that raised the error.
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ERROR: Cbo_Type_Click.parseBezelTable"))) << log.lines.join('\n');
    EXPECT_EQ(BmbtWindow::loaded(), &w);
    EXPECT_TRUE(w.BMBTFormOpen());
}

}  // namespace

namespace {

// The bezel as it is painted: grey frame, the lit LCD between the key columns, the keys on top. Set
// QUILLMAR_SCREENSHOT_DIR to keep the pictures of every model.
TEST_F(BezelWindow, TheWindowPaintsAMonitorBezelAroundItsLcd) {
    BmbtWindow& w = window();
    const QImage image = w.grab().toImage();
    // grab() delivers device pixels, hence the scaling by the ratio.
    ASSERT_EQ(image.size(), w.size() * w.devicePixelRatio());
    if (const QString folder = qEnvironmentVariable("QUILLMAR_SCREENSHOT_DIR"); !folder.isEmpty()) {
        // Counts down so that the window ends on model 0. The image checked below was taken
        // before, so saving pictures does not affect it.
        for (int model = BmbtWindow::kModelCount - 1; model >= 0; --model) {
            w.Cbo_Type->setCurrentIndex(model);
            w.Cbo_Type_Click();
            w.grab().save(folder + QStringLiteral("/obm-%1.png").arg(model));
        }
    }
    // x = 20 lies in the 16 pixel margin between the frame's edge at 10 and the first key column
    // at 26.
    EXPECT_EQ(QColor(image.pixel(20, 300)), QColor(128, 128, 128)) << "the frame";
    // The centre of the LCD: 155 + 200 and 135 + 117.
    EXPECT_EQ(QColor(image.pixel(355, 252)), QColor(40, 32, 96)) << "the lit LCD between the menu columns";
    // Two pixels below the LCD's top edge at 135.
    EXPECT_EQ(QColor(image.pixel(300, 137)), QColor(80, 141, 186)) << "the top status line";
    EXPECT_NE(QColor(image.pixel(82, 135)), QColor(128, 128, 128)) << "a key over the frame";
}

}  // namespace
