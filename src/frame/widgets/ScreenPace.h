#pragma once
// What the screen shows of a state that changes with every frame (a panel's text, the buffer gauge, the Edit menu,
// the live view): drawn at most every kScreenPaceMs, with the state of that moment, so the last change is always
// the one shown; and only while its widget is on the screen: a hidden or minimised window is brought up to date when
// it is shown again. The state itself is kept by the caller at once; only the drawing waits.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace qm {

// A person reads a changing number no faster; a bus at full rate brings 20 frames in this time.
inline constexpr int kScreenPaceMs = 250;

class ScreenPace : public QObject {
public:
    ScreenPace(QWidget* widget, std::function<void()> draw, int intervalMs = kScreenPaceMs);

    // The state changed: drawn when the interval ends, once, whatever else changes meanwhile.
    void changed();
    // Drawn now, and nothing waits any more (a change a person must see at once: it comes a few times a second
    // at most).
    void drawNow();
    // True while a change waits to be drawn.
    bool pending() const { return waiting_; }
    // True when the widget can be seen: shown, and its window not minimised.
    static bool onScreen(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void due();
    // The widget's window as it is now: a widget put into another window later counts from there.
    void watchWindow();

    QPointer<QWidget> widget_;
    QPointer<QWidget> window_;
    std::function<void()> draw_;
    QTimer timer_;
    bool waiting_ = false;
};

}  // namespace qm
