// The item-details window: one grid row as heading/value lines, with the devices' long names.
#include "viewer/ViewerTestSupport.h"

#include "bus/DeviceNames.h"
#include "viewer/ItemDetails.h"
#include "viewer/TextMetrics.h"

#include <QLineEdit>
#include <QPushButton>

using namespace qm;

namespace {

// The fixture fills a grid the way the viewer lays it out: headings in row 0, the record number in
// column 0, one message row and one comment row. A test picks the current row and then has the
// details window load it.
class ItemDetailsTest : public qmtest::ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        grid.setRows(1);
        grid.setCols(7);
        const QStringList headings = {"", "Time", "Raw", "Source", "Destination", "Command", "Data"};
        for (int c = 1; c < 7; ++c) grid.setTextMatrix(0, c, headings[c]);
        // The tabs part the cells, so this becomes row 1 with 17 in column 0 and the time to the
        // data in columns 1 to 6.
        grid.AddItem(QStringLiteral("17\t2012-09-15 08:04:31.045\t3B 05 68 A0 01 C1\tGT\tRAD\tStatus\t01"));
        grid.AddItem(QStringLiteral("18\t2012-09-15 08:04:31.046\t\t\t\t\t! a comment"));
    }
    void TearDown() override {
        // The window is shared between calls and was handed this fixture's grid, so it has to go
        // here, while the grid still exists.
        if (ItemDetails* w = ItemDetails::loaded()) delete w;
    }

    QStringList values(const ItemDetails* w) const {
        QStringList out;
        for (const QLineEdit* box : w->txt_Data) out.append(box->text());
        return out;
    }

    FlexGrid grid;
};

TEST_F(ItemDetailsTest, ShowsTheRowWithLongNamesFromTheStandardTableEvenInE31) {
    for (bool e31 : {false, true}) {
        SCOPED_TRACE(e31);
        app::E31Mode = e31;
        grid.setRow(1);
        ItemDetails* w = ItemDetails::instance(&grid);
        w->loadDataFromCurrentRow();
        ASSERT_EQ(w->txt_Label.size(), 6);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(w->txt_Label[i]->text(), grid.TextMatrix(0, i + 1));
            // Lines are placed in twips: the first at 240, the last at 240 + 5 * 285 = 1665.
            EXPECT_EQ(w->txt_Label[i]->y(), twipsToPixelsY(240 + i * 285));
        }
        // The addresses 3B and 68 are the first and third raw bytes. The last argument of
        // getDeviceName stays false in both passes, so the expected names do not change with
        // E31Mode.
        EXPECT_EQ(values(w), (QStringList{QStringLiteral("2012-09-15 08:04:31.045"), QStringLiteral("3B 05 68 A0 01 C1"),
                                          QStringLiteral("GT  ") + getDeviceName(0x3B, false, false),
                                          QStringLiteral("RAD  ") + getDeviceName(0x68, false, false),
                                          QStringLiteral("Status"), QStringLiteral("01")}));
        EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("17"))) << w->windowTitle();
        EXPECT_FALSE(w->windowTitle().contains(QStringLiteral("%%")));
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->Cmd_OK->isDefault());
    }
}

TEST_F(ItemDetailsTest, ACommentRowRefillsTheSameWindowWithoutNames) {
    grid.setRow(1);
    ItemDetails* w = ItemDetails::instance(&grid);
    w->loadDataFromCurrentRow();
    grid.setRow(2);
    // The boxes held row 1 before, so the empty values below also prove that a refill clears what
    // the new row leaves blank.
    EXPECT_EQ(ItemDetails::instance(&grid), w);
    w->loadDataFromCurrentRow();
    EXPECT_EQ(values(w), (QStringList{QStringLiteral("2012-09-15 08:04:31.046"), {}, {}, {}, {},
                                      QStringLiteral("! a comment")}));
    EXPECT_EQ(w->txt_Label[2]->text(), QStringLiteral("Source"));
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("18")));
}

TEST_F(ItemDetailsTest, WidthFollowsTheLongestValueButNeverBelowTwoButtons) {
    grid.setRow(2);
    ItemDetails* w = ItemDetails::instance(&grid);
    w->loadDataFromCurrentRow();
    const int narrow = w->width();
    // The floor is two button widths of 1320 twips, 2640 in total.
    EXPECT_GE(narrow, twipsToPixelsX(2 * 1320));
    grid.setTextMatrix(2, 6, QString(300, QLatin1Char('W')));
    w->loadDataFromCurrentRow();
    EXPECT_GT(w->width(), narrow);
    w->Cmd_OK_Click();
    EXPECT_FALSE(w->isVisible());
}

}  // namespace
