#pragma once
// The Qt implementation of the dialog presenter: real message boxes, file and font dialogs.
#include "frame/core/DialogPresenter.h"

namespace qm {

// Makes the Qt presenter the base one (DialogPresenter.h). The program calls it once at start.
void installQtDialogs();

}  // namespace qm
