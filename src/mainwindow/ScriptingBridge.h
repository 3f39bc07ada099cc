#pragma once
// The main window's script engine: it owns the engine, takes received frames for it while Enable Scripting is
// ticked, sends its frames through the link's script queue, and shows the scripting switch in the menu and the
// status bar.
#include "link/FrameListeners.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ShellHost.h"

namespace qm {

class QuillmarMainForm;

class ScriptingBridge : public ScriptEngineHost {
public:
    explicit ScriptingBridge(QuillmarMainForm& form);

    ScriptEngine& engine() { return engine_; }

    void queueScriptFrame(const QByteArray& frame) override;
    int queuedScriptFrames() const override;
    void setBusLogging(bool on) override;
    void showScriptingState(bool on, bool hasEvents) override;
    bool scriptingEnabled() const override;
    QString mainCaption() const override;
    QWidget* boxOwner() override;
    void reloadLoadedScriptForms() override;

private:
    QuillmarMainForm& form_;
    QtShellHost shell_;
    ScriptEngine engine_;
    FrameRegistration registration_;
};

}  // namespace qm
