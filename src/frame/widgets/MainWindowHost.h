#pragma once
// The main window as seen by the frame's own windows (progress, progress log, comment, Options): their owner
// and the source of their icon. It is the window registered under kMainWindowName (WindowRegistry.h).
class QWidget;

namespace qm {

// Registers `window` as the main window in place of any earlier one; nullptr takes the main window out.
void setMainWindow(QWidget* window);
// nullptr until the main window has registered, and again once it is gone.
QWidget* mainWindow();

}  // namespace qm
