/*
 * Keeps the registered main window in one shared QPointer, which turns null when the widget is
 * destroyed.
 */
#include "frame/MainWindowHost.h"

#include <QPointer>
#include <QWidget>

namespace qm {

namespace {
QPointer<QWidget>& host() {
    static QPointer<QWidget> window;
    return window;
}
}  // namespace

void setMainWindow(QWidget* window) { host() = window; }

QWidget* mainWindow() { return host().data(); }

}  // namespace qm
