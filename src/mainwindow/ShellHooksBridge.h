#pragma once
// The main window and its bus link as the frame sees them (frame/core/ShellHooks.h): the status bar's ready
// text, expert mode, the recent-files list, the receive stack and the simulation mode. The window owns it and
// installs it while it lives; a fatal error keeps the frame's own end of the program.
#include "frame/core/ShellHooks.h"

#include <QByteArray>
#include <QList>

namespace qm {

class QuillmarMainForm;

class ShellHooksBridge final : public ShellHooks {
public:
    explicit ShellHooksBridge(QuillmarMainForm& form) : form_(form) {}

    void statusReady() override;
    QList<QByteArray> receiveMsgStack() override;
    bool simulationMode() override;
    void setExpertMode(bool on) override;
    void updatedMRUsize() override;

private:
    QuillmarMainForm& form_;
};

}  // namespace qm
