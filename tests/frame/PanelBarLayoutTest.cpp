// A panel bar that lays itself out only when a panel's size changed places its panels as one that lays out on
// every new text.
#include "frame/widgets/PanelBarLayout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <functional>

using namespace qm;

namespace {

// A main window with a status bar of a stretching panel and three panels sized by their texts.
struct Bar {
    // The window owns the status bar, which owns the labels, so the pointers in the list stay
    // valid exactly as long as the window does.
    QMainWindow window;
    QList<QLabel*> panels;

    explicit Bar(bool guarded) {
        QStatusBar* bar = window.statusBar();
        for (int p = 0; p < 4; ++p) {
            auto* label = new QLabel(QStringLiteral("panel %1").arg(p), bar);
            label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            if (p == 0) bar->addWidget(label, 1);
            else bar->addPermanentWidget(label);
            panels.append(label);
        }
        // The panels are already in the bar at this point and the window is not yet shown, so even
        // the first layout on screen runs with the guard in place.
        if (guarded) layOutPanelsOnlyWhenSizesChange(bar);
        window.resize(700, 300);
        window.show();
        QApplication::processEvents();
    }
    QList<QRect> places() const {
        QList<QRect> out;
        // A hidden widget keeps its last geometry, so an invisible panel is reported as an empty
        // rectangle instead. That also covers the stretching panel, which the status bar hides
        // while it shows a temporary message.
        for (const QLabel* p : panels) out.append(p->isVisible() ? p->geometry() : QRect());
        out.append(window.statusBar()->geometry());
        return out;
    }
};

TEST(PanelBarLayout, PanelsArePlacedAsOnEveryNewText) {
    const struct {
        const char* name;
        std::function<void(Bar&)> change;
    } steps[] = {
        {"digits of the same width", [](Bar& b) { b.panels[2]->setText(QStringLiteral("Bus idle, 12 sec")); }},
        {"the same again", [](Bar& b) { b.panels[2]->setText(QStringLiteral("Bus idle, 13 sec")); }},
        {"a longer text", [](Bar& b) { b.panels[2]->setText(QStringLiteral("Bus idle, 13.5 sec, waiting")); }},
        {"a shorter text", [](Bar& b) { b.panels[3]->setText(QStringLiteral("x")); }},
        {"the stretching panel", [](Bar& b) { b.panels[0]->setText(QStringLiteral("a long text in the first panel")); }},
        {"a panel hidden", [](Bar& b) { b.panels[1]->hide(); }},
        {"shown again", [](Bar& b) { b.panels[1]->show(); }},
        {"a wider minimum", [](Bar& b) { b.panels[3]->setMinimumWidth(150); }},
        {"a bigger font", [](Bar& b) {
             QFont f = b.panels[2]->font();
             f.setPointSize(f.pointSize() + 6);
             b.panels[2]->setFont(f);
         }},
        {"a message over the panels", [](Bar& b) { b.window.statusBar()->showMessage(QStringLiteral("message")); }},
        {"the message gone", [](Bar& b) { b.window.statusBar()->clearMessage(); }},
    };
    // Both bars live through the whole list of steps, so each step starts from the state the
    // earlier ones left: "the same again" needs the 12-second text before it, and "shown again"
    // needs the hidden panel.
    Bar plain(false), guarded(true);
    ASSERT_EQ(guarded.places(), plain.places());
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.change(plain);
        s.change(guarded);
        // A changed text or font only posts a layout request. The geometries are settled once the
        // events have run, so comparing earlier would read the old places.
        QApplication::processEvents();
        EXPECT_EQ(guarded.places(), plain.places());
    }
}

}  // namespace
