/*
 * Keeps no pointer of its own: the main window is whatever the window registry holds under the
 * main window's name.
 */
#include "frame/widgets/MainWindowHost.h"

#include "frame/widgets/WindowRegistry.h"

namespace qm {

void setMainWindow(QWidget* window) {
    QWidget* previous = mainWindow();
    if (previous && previous != window) UnregisterWindow(previous);
    if (window) RegisterWindow(window, kMainWindowName);
}

QWidget* mainWindow() { return FindLoadedWindow(kMainWindowName); }

}  // namespace qm
