#pragma once
// The Qt implementation of the dialog presenter: real message boxes, file and font dialogs.
#include "frame/core/DialogPresenter.h"

#include <memory>

namespace qm {

// A Qt presenter of its own (a test installs one to close it for the exit).
std::unique_ptr<DialogPresenter> newQtDialogs();

// Makes the Qt presenter the base one (DialogPresenter.h). The program calls it once at start.
void installQtDialogs();

}  // namespace qm
