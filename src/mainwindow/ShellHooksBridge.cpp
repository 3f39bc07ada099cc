/*
 * Passes each hook on to the main window, or to its link for the receive stack and the simulation
 * mode, and holds nothing but the form reference.
 */
#include "mainwindow/ShellHooksBridge.h"

#include "link/LinkEngine.h"
#include "mainwindow/MainWindow.h"

namespace qm {

void ShellHooksBridge::statusReady() { form_.StatusReady(); }
QList<QByteArray> ShellHooksBridge::receiveMsgStack() { return form_.link().receiveMsgStackFrames(); }
bool ShellHooksBridge::simulationMode() { return form_.link().simulationMode(); }
void ShellHooksBridge::setExpertMode(bool on) { form_.setExpertMode(on); }
void ShellHooksBridge::updatedMRUsize() { form_.updatedMRUsize(); }

}  // namespace qm
