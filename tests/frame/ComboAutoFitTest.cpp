/*
 * Refills one combo box from a table of entry lists and width limits and fits it again each time.
 * Font metrics give the least width the widest entry needs, the box must lie between that and the
 * cap, and the list view's minimum width must equal the box's width.
 */
#include "frame/widgets/ComboAutoFit.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

using namespace qm;

TEST(ComboAutoFit, TheBoxAndItsListFitTheWidestEntryWithinTheCap) {
    QComboBox combo;
    const QFontMetrics metrics(combo.font());
    const QString wide(4000, QLatin1Char('W'));
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    struct Case {
        QStringList entries;
        int maxWidth;
        int cap;  // the width the box may not pass
    };
    const Case cases[] = {
        {{"COM1", "A much longer entry", "x"}, -1, screen},
        {{}, -1, screen},
        {{wide}, -1, screen},
        {{wide}, 0, screen},
        {{"A much longer entry"}, 50, 50},
    };
    for (const Case& c : cases) {
        combo.clear();
        combo.addItems(c.entries);
        ComboAutoFitWidth(&combo, c.maxWidth);
        int widest = 0;
        for (const QString& e : c.entries) widest = std::max(widest, metrics.horizontalAdvance(e));
        // With a cap of 50 the long entry wants more than that, so both bounds meet and the width
        // must be exactly 50; an empty list still wants 27.
        const int wanted = std::min(widest + 27, c.cap);  // at least the entry and the arrow's room
        const QString label = c.entries.value(0).left(20);
        EXPECT_GE(combo.width(), wanted) << label.toStdString();
        EXPECT_LE(combo.width(), c.cap) << label.toStdString();
        EXPECT_EQ(combo.view()->minimumWidth(), combo.width()) << label.toStdString();
    }
    ComboAutoFitWidth(nullptr, -1);  // nothing to fit, nothing fails
}
