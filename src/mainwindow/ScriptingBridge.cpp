/*
 * Joins the script engine to the link and the main window. A frame received on the link reaches
 * the engine as an OnComEvent, and a frame the engine sends goes back through the link's script
 * queue. The tick of mnuTSEnableScript is the state both sides share: showScriptingState writes
 * it, and the frame listener reads it through scriptingEnabled.
 */
#include "mainwindow/ScriptingBridge.h"

#include "link/LinkEngine.h"
#include "mainwindow/MainWindow.h"

#include <QAction>

namespace qm {

namespace {
constexpr int kScriptingPanel = 2;
}

ScriptingBridge::ScriptingBridge(QuillmarMainForm& form) : form_(form), shell_(&form), engine_(*this, shell_) {
    // The callback uses engine_. registration_ is declared after it in the class and is therefore
    // destroyed first, while the engine still exists; keep that order.
    registration_ = form_.link().addFrameListener(FrameSlot::ScriptEngine,
                                                  {.active = [this] { return scriptingEnabled(); }},
                                                  [this](const ReceivedFrame& frame) {
                                                      // The frame as it came, in the bus form in use.
                                                      engine_.executeOnEvent(script::OnComEvent, frame.received);
                                                  });
}

void ScriptingBridge::queueScriptFrame(const QByteArray& frame) { form_.link().queueScriptMsg(frame); }

int ScriptingBridge::queuedScriptFrames() const { return int(form_.link().ScriptTxQueue.size()); }

void ScriptingBridge::setBusLogging(bool on) { form_.setBusLogging(on); }

void ScriptingBridge::showScriptingState(bool on, bool hasEvents) {
    if (QAction* enable = form_.menuItem(QStringLiteral("mnuTSEnableScript"))) {
        // Without events the switch cannot be used, but its tick still follows `on`.
        enable->setEnabled(hasEvents);
        enable->setChecked(on);
    }
    if (QAction* view = form_.menuItem(QStringLiteral("mnuTSLoadScript(0)"))) view->setEnabled(hasEvents);
    form_.setPanelText(kScriptingPanel, on ? QStringLiteral("Scripting") : QString());
}

// A missing menu item counts as scripting switched off.
bool ScriptingBridge::scriptingEnabled() const {
    const QAction* enable = form_.menuItem(QStringLiteral("mnuTSEnableScript"));
    return enable && enable->isChecked();
}

QString ScriptingBridge::mainCaption() const { return form_.windowTitle(); }

QWidget* ScriptingBridge::boxOwner() { return &form_; }

void ScriptingBridge::reloadLoadedScriptForms() { form_.reloadLoadedScriptForm(); }

}  // namespace qm
