/*
 * Checks how a window's place and size go to the settings as text in twips, come back to a window,
 * and are fitted to the screen. The save tests call SaveWindowBounds and read the raw string; the
 * restore tests write a string first and look at the window after RestoreWindowBounds. Expected
 * strings go through pixelsToTwips, so they follow the resolution of the machine. keptInside and
 * centredOver are tested on plain rectangles, with no window involved.
 */
#include "frame/core/Settings.h"
#include "frame/widgets/Twips.h"
#include "frame/widgets/WindowBounds.h"

#include "support/QtPrinters.h"
#include "support/SettingsSandbox.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

using namespace qm;

namespace {
class WindowBounds : public ::testing::Test {
protected:
    static QString stored(const QString& name) { return GetSetting(QStringLiteral("AppWindowBounds") + name, QString()); }
    static void store(const QString& name, const QString& value) {
        SaveSetting(QStringLiteral("AppWindowBounds") + name, value);
    }
    // Vertical comes before horizontal in the stored text: twips(30, 40, 200, 300, 0) means y 30,
    // x 40, 200 high and 300 wide. QPoint and QSize take x and width first, so the numbers look
    // swapped in the expectations.
    static QString twips(int top, int left, int height, int width, int state) {
        return QStringLiteral("%1,%2,%3,%4,%5")
            .arg(pixelsToTwips(top, Qt::Vertical))
            .arg(pixelsToTwips(left, Qt::Horizontal))
            .arg(pixelsToTwips(height, Qt::Vertical))
            .arg(pixelsToTwips(width, Qt::Horizontal))
            .arg(state);
    }
    qmtest::SettingsSandbox sandbox;
};
}  // namespace

TEST_F(WindowBounds, TwipsFollowTheLogicalResolution) {
    // An inch has 1440 twips, so at 96 dpi a pixel is 15 twips.
    EXPECT_DOUBLE_EQ(twipsPerPixel(), 1440.0 / logicalDpi());
    EXPECT_EQ(twipsToPixels(pixelsToTwips(123)), 123);
    // Stored garbage never becomes an out-of-range size.
    EXPECT_EQ(twipsToPixels(1e300), QWIDGETSIZE_MAX);
    // NaN compares false with both ends of a range, so a clamp made of comparisons alone would let
    // it through to the integer conversion, which is undefined for it.
    EXPECT_EQ(twipsToPixels(std::nan("")), 0);
}

TEST_F(WindowBounds, SavedAsTopLeftHeightWidthStateInTwips) {
    QWidget w;
    w.setObjectName(QStringLiteral("Scan"));
    w.move(40, 30);
    w.resize(300, 200);
    w.show();
    SaveWindowBounds(&w);
    // The place is read back from the widget because the window system may put it elsewhere than
    // asked.
    EXPECT_EQ(stored(QStringLiteral("Scan")), twips(w.y(), w.x(), 200, 300, 0));

    w.showMaximized();
    SaveWindowBounds(&w);
    EXPECT_TRUE(stored(QStringLiteral("Scan")).endsWith(QStringLiteral(",2")));
}

TEST_F(WindowBounds, MinimisedWindowKeepsItsEarlierBounds) {
    QWidget w;
    w.resize(300, 200);
    w.show();
    SaveWindowBounds(&w, QStringLiteral("NAVE"));
    const QString before = stored(QStringLiteral("NAVE"));
    w.showMinimized();
    // A size unlike the saved one, so that a save made while minimised would change the text.
    w.resize(500, 400);
    SaveWindowBounds(&w, QStringLiteral("NAVE"));
    EXPECT_EQ(stored(QStringLiteral("NAVE")), before);
}

TEST_F(WindowBounds, RestoreByBorderAndState) {
    struct Case {
        const char* what;
        QString value;
        WindowBorder border;
        bool maximised;
        QPoint pos;
        QSize size;  // expected; the designed size is 100 x 80
    };
    const QString full = twips(30, 40, 200, 300, 0);
    const QString four = twips(30, 40, 200, 300, 0).section(QLatin1Char(','), 0, 3);
    const QList<Case> cases{
        {"sizable window", full, WindowBorder::Sizable, false, {40, 30}, {300, 200}},
        {"old four-field value counts as normal", four, WindowBorder::Sizable, false, {40, 30}, {300, 200}},
        {"maximised: no geometry applied", twips(30, 40, 200, 300, 2), WindowBorder::Sizable, true,
         {0, 0}, {100, 80}},
        {"fixed dialog moves only", full, WindowBorder::Fixed, false, {40, 30}, {100, 80}},
        {"main window: minimised counts as normal", twips(30, 40, 200, 300, 1), WindowBorder::MainFrame,
         false, {40, 30}, {300, 200}},
        {"other border: left alone", full, WindowBorder::Other, false, {0, 0}, {100, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store(QStringLiteral("LCM"), c.value);
        QWidget w;
        // Each case starts away from the stored bounds, so 0,0 with 100 x 80 afterwards shows that
        // no geometry was applied.
        w.move(0, 0);
        w.resize(100, 80);
        RestoreWindowBounds(&w, QStringLiteral("LCM"), c.border);
        EXPECT_EQ(bool(w.windowState() & Qt::WindowMaximized), c.maximised);
        EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
        EXPECT_EQ(w.pos(), c.pos);
        EXPECT_EQ(w.size(), c.size);
    }
}

TEST_F(WindowBounds, RestoreRecognisesMainWindowAndFixedSize) {
    store(kMainWindowName, twips(30, 40, 200, 300, 1));
    QMainWindow main;
    // Minimised beforehand, so the restore has to clear the state and not merely leave it unset.
    // No border is passed either: the call must tell the kind of window by itself.
    main.setWindowState(Qt::WindowMinimized);
    RestoreWindowBounds(&main, kMainWindowName);
    EXPECT_EQ(main.windowState() & Qt::WindowMinimized, Qt::WindowStates());
    EXPECT_EQ(main.size(), QSize(300, 200));

    store(QStringLiteral("Options"), twips(30, 40, 200, 300, 0));
    QDialog options;
    // A fixed size has equal minimum and maximum; the stored 300 x 200 must then be dropped while
    // the position is still taken.
    options.setFixedSize(120, 90);
    RestoreWindowBounds(&options, QStringLiteral("Options"));
    EXPECT_EQ(options.pos(), QPoint(40, 30));
    EXPECT_EQ(options.size(), QSize(120, 90));
}

TEST_F(WindowBounds, MdiChildStoresItsSubWindow) {
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(900, 700);
    main.show();
    auto* child = new QWidget;
    child->setObjectName(QStringLiteral("FileViewer"));
    QMdiSubWindow* sub = area->addSubWindow(child);
    sub->show();
    sub->move(15, 25);
    sub->resize(400, 300);
    // The child is passed, but the numbers expected are those of the sub-window around it: x 15, y
    // 25, 400 wide, 300 high.
    SaveWindowBounds(child);
    EXPECT_EQ(stored(QStringLiteral("FileViewer")), twips(25, 15, 300, 400, 0));

    store(QStringLiteral("FileViewer"), twips(50, 60, 250, 350, 0));
    RestoreWindowBounds(child);
    EXPECT_EQ(sub->pos(), QPoint(60, 50));
    EXPECT_EQ(sub->size(), QSize(350, 250));
}

TEST_F(WindowBounds, NothingStoredKeepsTheDesign) {
    QWidget w;
    w.resize(100, 80);
    RestoreWindowBounds(&w, QStringLiteral("Clock"));
    EXPECT_EQ(w.size(), QSize(100, 80));
}

TEST_F(WindowBounds, TheWindowsThatKeepTheirBounds) {
    QStringList both, saveOnly, restoreOnly;
    // An entry with neither flag would fall into restoreOnly and fail the comparison there. The
    // lists are compared in order, so moving an entry within its group fails too.
    for (const BoundsKeeper& k : windowsKeepingBounds())
        (k.saves && k.restores ? both : k.saves ? saveOnly : restoreOnly).append(k.name);
    EXPECT_EQ(both, (QStringList{"NAVE", "Scan", "TV", "Clock", "K1200", "BMBT", "LCM", "Options", "PDC", "DSP",
                                 "AddComment", "CheckControl", "QuillmarMainForm", "FileViewer", "TEL", "RAD"}));
    EXPECT_EQ(saveOnly, QStringList{"MsgEditer"});
    EXPECT_EQ(restoreOnly, (QStringList{"ExportLogAs", "DeviceSelect"}));
}

TEST_F(WindowBounds, AFrameStickingOutOfTheScreenComesBackWhole) {
    const QRect area(0, 0, 1024, 738);  // a 1024 x 768 screen above a task bar
    struct Case {
        const char* what;
        QRect frame;
        bool resizable;
        QSize minimum;
        QRect kept;
    };
    // A frame past the far edge moves back by what sticks out: 1024 - 400 = 624 and 738 - 300 =
    // 438. Where it cannot fit, the top left corner wins: a minimum width of 1100 in an area 1024
    // wide gives x 0 and lets the right side stick out.
    const Case cases[] = {
        {"inside stays", {100, 80, 400, 300}, true, {}, {100, 80, 400, 300}},
        {"off the bottom right moves up and left", {900, 700, 400, 300}, false, {}, {624, 438, 400, 300}},
        {"off the top left moves down and right", {-50, -20, 400, 300}, true, {}, {0, 0, 400, 300}},
        {"from a larger screen shrinks to the area", {300, 200, 1280, 1000}, true, {}, {0, 0, 1024, 738}},
        {"no smaller than the window allows", {300, 200, 1280, 1000}, true, {1100, 200}, {0, 0, 1100, 738}},
        {"a fixed one larger keeps its size at the top left", {300, 200, 1100, 800}, false, {}, {0, 0, 1100, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keptInside(c.frame, area, c.resizable, c.minimum), c.kept);
    }
}

TEST_F(WindowBounds, ANewWindowOpensCentredOverTheClientAreaBelowTheMenuBar) {
    const QRect area(0, 0, 1024, 738);
    const QRect client(0, 80, 1024, 600);  // below the menu bar (to 24) and the tool bars
    const int menuBarBottom = 24;
    // Centred both ways: x is (1024 - 400) / 2 = 312, y is 80 + (600 - 300) / 2 = 230.
    EXPECT_EQ(centredOver(QSize(400, 300), client, menuBarBottom, area), QRect(312, 230, 400, 300));
    // Taller than the client area: its top at the client area's top while it fits on the screen.
    EXPECT_EQ(centredOver(QSize(400, 640), client, menuBarBottom, area).topLeft(), QPoint(312, 80));
    // Too tall for that: as high as it must be, but under the menu bar.
    EXPECT_EQ(centredOver(QSize(400, 700), client, menuBarBottom, area).topLeft(), QPoint(312, 38));
    // The boundary: 738 - 714 = 24, so the window touches the screen's bottom and the menu bar at
    // once. At 730 high both cannot hold, and the top goes to 738 - 730 = 8.
    EXPECT_EQ(centredOver(QSize(400, 714), client, menuBarBottom, area).topLeft(), QPoint(312, 24));
    // Taller than the room below the menu bar: on the screen first.
    EXPECT_EQ(centredOver(QSize(400, 730), client, menuBarBottom, area).topLeft(), QPoint(312, 8));
}

TEST_F(WindowBounds, StoredBoundsFromALargerScreenComeBackOnThisOne) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget sizable;
    // Both corners lie beyond the screen, yet 600 x 500 must survive, so the test needs a screen
    // with at least that much room.
    store(QStringLiteral("Scan"), twips(screen.height() + 200, screen.width() + 300, 500, 600, 0));
    RestoreWindowBounds(&sizable, QStringLiteral("Scan"));
    EXPECT_TRUE(screen.contains(QRect(sizable.pos(), sizable.size()))) << sizable.pos().x() << "," << sizable.pos().y();
    EXPECT_EQ(sizable.size(), QSize(600, 500));

    QDialog fixed;
    fixed.setFixedSize(300, 200);
    // Above the top and beyond the right edge. The zero height and width must not reach a fixed
    // window, which takes only the position.
    store(QStringLiteral("Options"), twips(-400, 2 * screen.width(), 0, 0, 0));
    RestoreWindowBounds(&fixed, QStringLiteral("Options"));
    EXPECT_TRUE(screen.contains(QRect(fixed.pos(), fixed.size())));
    EXPECT_EQ(fixed.size(), QSize(300, 200));

    // Bounds that still fit stay as they were.
    QWidget inside;
    store(QStringLiteral("TV"), twips(40, 30, 200, 300, 0));
    RestoreWindowBounds(&inside, QStringLiteral("TV"));
    EXPECT_EQ(inside.pos(), QPoint(30, 40));
}
