#pragma once
// The main window as seen by the frame's own windows (progress, progress log, comment): their owner and the
// source of their icon. The main window registers itself at its load.
class QWidget;

namespace qm {

void setMainWindow(QWidget* window);
// nullptr until the main window has registered, and again once it is gone.
QWidget* mainWindow();

}  // namespace qm
