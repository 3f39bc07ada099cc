// The bezel tables of all five monitor models: the numbers their layout rules state, the rules as invariants
// (pairs touch and share top and height, rows share their tops, keys lie inside the frame and off the LCD, the
// set of codes shown), and the window switching between them.
#include "ObmFixture.h"

#include "emulators/obm/BezelFrame.h"
#include "emulators/obm/BezelLayout.h"
#include "emulators/obm/BmbtFrames.h"

#include <QMouseEvent>
#include <QApplication>
#include <QComboBox>

#include <map>
#include <set>
#include <vector>

using namespace qm;
using namespace qm::obm;
using namespace qmtest;

namespace {

// Holds the bezel tables to expectations written out by hand. kModels names, for each table file,
// the keys it shows, the pairs that touch and the rows that line up; load() reads the table and
// byControl() indexes its items, so that the checks can ask for a rectangle by control and index.
// The BezelTables tests look at table data alone, in the table's own unit. The BezelModels tests
// then take one window through the models in changing order, so that anything a model leaves
// behind shows up in the next.
struct Model {
    const char* file;
    std::set<int> codes;                 // keys shown
    std::vector<std::pair<int, int>> pairs;  // left and right of a pair
    std::vector<std::vector<int>> rows;  // keys whose tops are one
};

// The third entry is a monitor without keys: its empty lists make the pair and row loops do
// nothing and the expected arrow count 0. Positions 2, 3 and 4 are also the model numbers under
// which the window tests below expect these layouts, so keep the order.
const Model kModels[] = {
    {"16x9_e38e39x5",
     {56, 17, 2, 1, 19, 18, 3, 49, 33, 35, 48, 36, 8, 20, 7, 4, 15, 16, 0, 52, 6, 5},
     {{17, 2}, {1, 19}, {18, 3}, {49, 33}, {35, 48}, {20, 7}, {4, 15}, {16, 0}},
     {{56, 36}, {17, 2, 8}, {1, 19, 20, 7}, {18, 3, 4, 15}, {49, 33, 16, 0}, {35, 48, 52}}},
    {"16x9_e46",
     {56, 48, 49, 33, 35, 17, 2, 1, 19, 18, 3, 36, 8, 16, 0, 20, 7, 4, 15, 52, 6, 5},
     {{56, 48}, {49, 33}, {17, 2}, {1, 19}, {18, 3}, {16, 0}, {20, 7}, {4, 15}},
     {{56, 48, 36}, {49, 33, 8}, {35, 16, 0}, {17, 2, 20, 7}, {1, 19, 4, 15}}},
    {"16x9_x3z4", {}, {}, {}},
    {"4x3_e38e39x5_lhd",
     {20, 36, 17, 1, 18, 2, 19, 3, 50, 34, 49, 33, 51, 35, 6, 48, 4, 32, 16, 0, 8, 7, 52, 5},
     {{17, 1}, {18, 2}, {19, 3}, {50, 34}, {49, 33}, {51, 35}, {4, 32}, {16, 0}},
     {{20, 36}, {17, 1, 18, 2, 19, 3, 7}, {50, 34, 49, 33, 51, 35, 52}, {48, 4, 32, 16, 0}}},
    {"4x3_e46_lhd",
     {20, 51, 35, 36, 16, 0, 50, 34, 4, 32, 48, 49, 33, 52, 6, 5, 17, 1, 18, 2, 19, 3},
     {{51, 35}, {16, 0}, {50, 34}, {4, 32}, {49, 33}, {17, 1}, {18, 2}, {19, 3}},
     {{20, 51, 35}, {16, 0, 50, 34}, {4, 32, 48}, {49, 33, 52}, {17, 1, 18, 2, 19, 3}}},
};

BezelTable load(const char* file) {
    return loadBezelTable(QStringLiteral(":/obm/bezels/%1.json").arg(QLatin1String(file)));
}

// A later item with the same control and index replaces an earlier one. Lookups use at(), which
// throws for a control the table lacks, so a missing item fails the test instead of yielding an
// empty rectangle.
std::map<std::pair<BezelControl, int>, BezelItem> byControl(const BezelTable& t) {
    std::map<std::pair<BezelControl, int>, BezelItem> m;
    for (const BezelItem& i : t.items) m[{i.control, i.index}] = i;
    return m;
}

// The frame and the LCD in the table's unit.
std::pair<QRectF, QRectF> frameAndLcd(const BezelTable& t) {
    // A table either states its frame and LCD outright or gives only the gaps around the LCD, from
    // which both are computed.
    if (!t.gaps) return {t.frame, t.lcd};
    const FramePlacement p = frameForGaps(*t.gaps);
    return {p.frame, p.lcd};
}

// One pass over the items checks what holds for single controls and collects the codes; the
// relations between keys are checked afterwards through the map.
TEST(BezelTables, EveryTableKeepsTheRulesOfItsLayout) {
    for (const Model& model : kModels) {
        SCOPED_TRACE(model.file);
        const BezelTable t = load(model.file);
        const auto [frame, lcd] = frameAndLcd(t);
        auto m = byControl(t);
        std::set<int> codes;
        int arrows = 0;
        for (const BezelItem& i : t.items) {
            if (i.control == BezelControl::Button) codes.insert(i.index);
            if (i.control == BezelControl::Volume || i.control == BezelControl::KnobTurn) ++arrows;
            // Lines are exempt from both placement checks; the other controls must lie within the
            // frame.
            if (i.control == BezelControl::Line) continue;
            EXPECT_TRUE(frame.contains(i.rect)) << "inside the frame: control " << int(i.control) << " " << i.index;
            if (i.control == BezelControl::Button || i.control == BezelControl::Volume ||
                i.control == BezelControl::KnobTurn) {
                // Rectangles that only share an edge do not intersect, so a key may sit flush
                // against the LCD.
                EXPECT_FALSE(lcd.intersects(i.rect)) << "off the LCD: " << i.index;
            }
        }
        // Comparing whole sets catches a key too many as well as a missing one. The test goes on
        // after a mismatch, and key() then throws if a pair names a missing code.
        EXPECT_EQ(codes, model.codes);
        // Two volume arrows and two knob arrows, or none on a monitor without keys.
        EXPECT_EQ(arrows, model.codes.empty() ? 0 : 4);
        const auto key = [&](int code) { return m.at({BezelControl::Button, code}).rect; };
        for (const auto& [left, right] : model.pairs) {
            // Table values keep two decimals (773.33): a touch is within a hundredth.
            EXPECT_NEAR(key(left).right(), key(right).left(), 0.015) << left << " touches " << right;
            // Tops and heights are compared exactly: keys of a pair must carry the same number in
            // the table, not merely a close one.
            EXPECT_EQ(key(left).top(), key(right).top());
            EXPECT_EQ(key(left).height(), key(right).height());
        }
        // Comparing with the first key of the row is enough to make all tops in it equal.
        for (const std::vector<int>& row : model.rows)
            for (const int code : row) EXPECT_EQ(key(code).top(), key(row.front()).top()) << code;
        // The arrows touch their cluster's centre key.
        if (!model.codes.empty()) {
            // Index 0 is the arrow on the left of the centre key and index 1 the one on its right.
            EXPECT_EQ(m.at({BezelControl::Volume, 0}).rect.right(), key(key::On).left());
            EXPECT_EQ(m.at({BezelControl::Volume, 1}).rect.left(), key(key::On).right());
            EXPECT_EQ(m.at({BezelControl::KnobTurn, 0}).rect.right(), key(key::Bm).left());
            EXPECT_EQ(m.at({BezelControl::KnobTurn, 1}).rect.left(), key(key::Bm).right());
        }
        // No indicator LED hides behind a key.
        for (int led = 0; led < 3; ++led) {
            // Not every table has the indicator LEDs, so an absent one is passed over.
            if (!m.count({BezelControl::Led, led})) continue;
            for (const int code : model.codes)
                EXPECT_FALSE(m.at({BezelControl::Led, led}).rect.intersects(key(code))) << "LED " << led << " key " << code;
        }
    }
}

// Samples positions, sizes, colours and captions from four of the tables. The numbers are in the
// table's unit, so those of the twip tables are 15 times the pixels seen in the window.
TEST(BezelTables, TheNumbersTheLayoutsState) {
    {
        const BezelTable t = load("16x9_e46");
        auto m = byControl(t);
        const auto key = [&](int code) { return m.at({BezelControl::Button, code}).rect; };
        EXPECT_TRUE(t.twips);
        EXPECT_EQ(t.frame.topLeft(), QPointF(200, 1500));
        EXPECT_EQ(t.frame.height(), 4660);
        EXPECT_EQ(key(56).topLeft(), QPointF(500, 2062.5));
        EXPECT_EQ(t.lcd, QRectF(2620, 1875, 6400, 3600));
        EXPECT_EQ(m.at({BezelControl::Line, 0}).rect.y(), 2972.5);
        EXPECT_EQ(m.at({BezelControl::OnLed, 0}).rect.topLeft(), QPointF(500, 5060));
        EXPECT_EQ(key(52).topLeft(), QPointF(9340, 4645));
        EXPECT_EQ(key(36), QRectF(10240, 2062.5, 900, 375)) << "the right half, beside the LEDs";
        EXPECT_EQ(key(15).isNull(), false);
        EXPECT_EQ(m.at({BezelControl::Button, 15}).caption, QStringLiteral("SEL"));
        // The right-hand margin is derived from two table entries, so moving the key or widening
        // the frame alone breaks it.
        EXPECT_EQ(t.frame.right() - key(52).right(), 280);
    }
    {
        const BezelTable t = load("16x9_x3z4");
        ASSERT_TRUE(t.gaps);
        const FramePlacement p = frameForGaps(*t.gaps);
        EXPECT_EQ(p.lcd.topLeft(), QPointF(90, 115));
        // The inner area ends 10 beyond the frame: a frame at (10, 100) sized 560 by 264 gives 10
        // + 560 + 10 = 580 and 100 + 264 + 10 = 374.
        EXPECT_EQ(innerSizeForFrame(p.frame), QSizeF(580, 374));
        EXPECT_TRUE(t.items.empty()) << "no key, knob, LED or volume control";
    }
    {
        const BezelTable t = load("4x3_e38e39x5_lhd");
        auto m = byControl(t);
        const auto key = [&](int code) { return m.at({BezelControl::Button, code}).rect; };
        EXPECT_EQ(t.frameFill, QColor(128, 64, 0));
        EXPECT_EQ(t.frame.topLeft(), QPointF(200, 1500));
        // Rectangles 1 to 4 are the grey panels; rectangle 0 is checked apart because it is black.
        for (int r = 1; r <= 4; ++r) EXPECT_EQ(m.at({BezelControl::Rect, r}).fill, QColor(64, 64, 64)) << r;
        EXPECT_EQ(m.at({BezelControl::Rect, 0}).fill, QColor(0, 0, 0));
        EXPECT_EQ(key(17).x(), 580);
        EXPECT_EQ(key(18).x(), 2460);
        EXPECT_EQ(key(19).x(), 4340);
        EXPECT_EQ(m.at({BezelControl::VolumeControl, 0}).rect, QRectF(535, 4900, 900, 900));
        EXPECT_EQ(key(48).y(), 5270);
        EXPECT_EQ(m.at({BezelControl::OnLed, 0}).rect.topLeft(), QPointF(1875, 4985));
        EXPECT_EQ(key(8).y(), 2105);
        EXPECT_EQ(m.at({BezelControl::Button, 8}).caption, QStringLiteral("PHONE"));
        EXPECT_EQ(m.at({BezelControl::Button, 48}).caption, QStringLiteral("RADIO\r\nBM"));
        EXPECT_EQ(t.lcd, QRectF(7610, 2000, 4800, 3600));
        // The flag marks the rectangle as twips, which are converted at 15 to the pixel.
        EXPECT_EQ(toPixels(t.frame, true).size(), QSize(847, 307));
    }
    {
        const BezelTable t = load("4x3_e46_lhd");
        auto m = byControl(t);
        const auto key = [&](int code) { return m.at({BezelControl::Button, code}).rect; };
        EXPECT_EQ(t.frameFill, QColor(128, 128, 128));
        EXPECT_EQ(key(20).topLeft(), QPointF(600, 1900));
        EXPECT_EQ(m.at({BezelControl::Rect, 0}).rect, QRectF(1600, 2600, 3080, 685));
        EXPECT_EQ(key(36).height(), 525);
        EXPECT_EQ(key(49).y(), 4720);
        EXPECT_EQ(t.lcd, QRectF(5480, 2075, 4800, 3600));
        EXPECT_EQ(key(17).y(), 5927);
        EXPECT_EQ(key(17).x(), t.lcd.x());
        // The row starts at the LCD's left edge, 5480, and must end at 5480 + 4800 = 10280. The
        // tolerance takes up key widths rounded to two decimals.
        EXPECT_NEAR(key(3).right(), t.lcd.right(), 0.01) << "the preset row is exactly the LCD's width";
        EXPECT_EQ(m.at({BezelControl::Label, 0}).caption, QStringLiteral("BMW MONITOR"));
        EXPECT_EQ(t.frame.right() - t.lcd.right(), 800);
        EXPECT_NEAR(t.frame.bottom() - key(3).bottom(), 400, 0.01);
    }
}

class BezelModels : public ObmTest {
protected:
    // The click handler takes no argument, so the combo box has to hold the model before it is
    // called.
    void choose(BmbtWindow& w, int model) {
        w.Cbo_Type->setCurrentIndex(model);
        w.Cbo_Type_Click();
    }
};

// The first round records each model as it looks after its lower neighbour; the second compares
// against that record.
TEST_F(BezelModels, EachModelLooksTheSameWhicheverModelCameBefore) {
    BmbtWindow& w = loaded();
    std::map<int, QStringList> first;
    for (int model = 0; model < BmbtWindow::kModelCount; ++model) {
        choose(w, model);
        first[model] = bezelControls(w);
    }
    // Visits each model twice, after two different predecessors. Model 0, for example, follows 3
    // and then 4, and the opening 4 chooses the current model again.
    for (const int model : {4, 2, 3, 0, 3, 1, 4, 0, 2, 1}) {
        choose(w, model);
        EXPECT_EQ(bezelControls(w), first[model]) << "model " << model;
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // What each model shows of its own, and what none of the others leaves behind.
    choose(w, 3);
    // Rectangle 0 plus the four panels of this layout.
    EXPECT_EQ(w.Rect.size(), 5);
    for (ShapeWidget* led : w.Shp_LED) EXPECT_FALSE(led->isVisibleTo(&w));
    EXPECT_EQ(w.Cmd_Button[48]->text(), QStringLiteral("RADIO\r\nBM"));
    choose(w, 2);
    EXPECT_EQ(w.Rect.size(), 1) << "the panels are unloaded";
    EXPECT_EQ(w.size(), QSize(580, 374));
    // Model 2 has no controls in its table, so everything the previous model showed must have been
    // hidden.
    for (EmuButton* b : w.Cmd_Button) EXPECT_FALSE(b->isVisibleTo(&w));
    for (QWidget* c : {static_cast<QWidget*>(w.OnLED), static_cast<QWidget*>(w.VolControl),
                       static_cast<QWidget*>(w.BMBT_Knob), static_cast<QWidget*>(w.Line1),
                       static_cast<QWidget*>(w.Rect[0])})
        EXPECT_FALSE(c->isVisibleTo(&w));
    choose(w, 4);
    EXPECT_TRUE(w.Label2->isVisibleTo(&w));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("BMW MONITOR"));
    // The table gives 4800 by 3600 twips; divided by 15 that is 320 by 240 pixels.
    EXPECT_EQ(w.LCD_Bkgnd->size(), QSize(320, 240));
    EXPECT_EQ(w.DisplayMode, ModeMainMenu) << "every model choice shows the main menu";
}

TEST_F(BezelModels, EveryShownKeyOfEveryModelSendsItsOwnCode) {
    BmbtWindow& w = loaded();
    for (int model = 0; model < BmbtWindow::kModelCount; ++model) {
        choose(w, model);
        for (int code = 0; code < kButtonCount; ++code) {
            EmuButton* b = w.Cmd_Button[code];
            // Only keys the model shows are pressed, and the ON key is left out of the check.
            if (!b->isVisibleTo(&w) || code == key::On) continue;
            // Emptied for each key, so that the first frame below belongs to this press.
            link.sent.clear();
            // The events are built by hand and sent straight to the button, so the window need not
            // be on screen. The release names the right button as the cause but reports no button
            // still held.
            QMouseEvent down(QEvent::MouseButtonPress, QPointF(2, 2), b->mapToGlobal(QPointF(2, 2)), Qt::RightButton,
                             Qt::RightButton, Qt::NoModifier);
            QMouseEvent up(QEvent::MouseButtonRelease, QPointF(2, 2), b->mapToGlobal(QPointF(2, 2)), Qt::RightButton,
                           Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(b, &down);
            QApplication::sendEvent(b, &up);
            // At least a press and a release; stopping here also keeps first() from reading an
            // empty list.
            ASSERT_GE(link.sent.size(), 2) << model << " " << code;
            // The key's code is the second byte from the end of the press frame.
            EXPECT_EQ(quint8(link.sent.first().at(link.sent.first().size() - 2)), quint8(code)) << model << " " << code;
        }
    }
}

}  // namespace
