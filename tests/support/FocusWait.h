#pragma once
// Giving a control the program's focus in a test. Activating a window is asynchronous on every platform
// plugin: the activation arrives as a queued window-system event, and when it does, the window hands the
// focus to its own focus child. Wait for the activation first, then for the focus itself.
#include "EventWait.h"

#include <QApplication>
#include <QWidget>

namespace qmtest {

// Activates `widget`'s window; false if the activation did not arrive within `ms`.
inline bool activate(QWidget* widget, int ms = 5000) {
    QWidget* window = widget->window();
    window->activateWindow();
    return waitUntil([&] { return window->isActiveWindow(); }, ms);
}

// Activates `control`'s window and focuses `control`; false if either did not happen within `ms`.
inline bool giveFocus(QWidget* control, int ms = 5000) {
    if (!activate(control, ms)) return false;
    return waitUntil(
        [&] {
            if (QApplication::focusWidget() != control) control->setFocus();
            return QApplication::focusWidget() == control;
        },
        ms);
}

}  // namespace qmtest
