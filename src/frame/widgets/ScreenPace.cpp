/*
 * Turns a burst of change notices into one call of the draw function. changed() sets a mark and
 * starts a one-shot timer; due() draws at its end if the widget can be seen, and otherwise leaves
 * the mark until the event filter meets a show or window state change.
 */
#include "frame/widgets/ScreenPace.h"

#include <QEvent>

#include <utility>

namespace qm {

ScreenPace::ScreenPace(QWidget* widget, std::function<void()> draw, int intervalMs)
    : widget_(widget), draw_(std::move(draw)) {
    timer_.setSingleShot(true);
    timer_.setInterval(intervalMs);
    timer_.callOnTimeout(this, [this] { due(); });
    if (widget_) widget_->installEventFilter(this);
    watchWindow();
}

void ScreenPace::watchWindow() {
    QWidget* window = widget_ ? widget_->window() : nullptr;
    if (window == window_) return;
    // The widget can be its own window; its filter, set in the constructor, must then stay.
    if (window_ && window_ != widget_) window_->removeEventFilter(this);
    window_ = window;
    if (window_ && window_ != widget_) window_->installEventFilter(this);
}

bool ScreenPace::onScreen(const QWidget* widget) {
    return widget && widget->isVisible() && !(widget->window()->windowState() & Qt::WindowMinimized);
}

void ScreenPace::changed() {
    waiting_ = true;
    // A running timer is not restarted, so steady changes cannot keep putting the drawing off.
    if (timer_.isActive()) return;
    watchWindow();
    timer_.start();
}

void ScreenPace::drawNow() {
    timer_.stop();
    // Cleared before the call, so a changed() made by draw_ itself is kept.
    waiting_ = false;
    draw_();
}

// A widget off the screen waits for its show.
void ScreenPace::due() {
    if (waiting_ && onScreen(widget_)) drawNow();
}

bool ScreenPace::eventFilter(QObject* watched, QEvent* event) {
    if (waiting_ && (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange) &&
        !timer_.isActive()) {
        // After the event has done its work: a window's state changes after the event is sent.
        QTimer::singleShot(0, this, [this] { due(); });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qm
