// The Edit menu's commands that act on the active viewer.
#include "mainwindow/MainWindow.h"

#include "viewer/FileViewer.h"

namespace qm {

void QuillmarMainForm::registerEditCommands() {
    setCommand(QStringLiteral("mnuEClear"), [this] { mnuEClear_Click(); });
}

void QuillmarMainForm::mnuEClear_Click() {
    if (FileViewer* viewer = activeViewer()) viewer->clearDataViewer();
}

}  // namespace qm
