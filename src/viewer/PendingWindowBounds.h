#pragma once
// Window bounds under "AppWindowBounds" + the window's name, until the frame's helpers are in place.
#include <QString>

class QWidget;

namespace qm {

void RestoreWindowBounds(QWidget* window, const QString& name);
void SaveWindowBounds(QWidget* window, const QString& name);

}  // namespace qm
