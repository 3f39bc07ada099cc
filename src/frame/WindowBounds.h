#pragma once
// Window positions and sizes kept between runs: "AppWindowBounds" + the window's name =
// "top,left,height,width,state" in twips, state 0 normal, 1 minimised, 2 maximised.
#include "frame/WindowRegistry.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace qm {

// How a window's stored bounds are put back, by its border.
enum class WindowBorder {
    Auto,      // the main window by its name, else Fixed when its minimum and maximum sizes agree, else Sizable
    MainFrame, // state, position and size; a stored minimised state opens normal
    Sizable,   // position and size
    Fixed,     // position only
    Other,     // nothing
};

// Does nothing while the window is minimised. `name` defaults to the window's object name. A window inside an
// MDI sub-window stores the sub-window's bounds.
void SaveWindowBounds(QWidget* window, const QString& name = {});
void RestoreWindowBounds(QWidget* window, const QString& name = {}, WindowBorder border = WindowBorder::Auto);

// The windows that keep their bounds, and which of the two steps each one does.
struct BoundsKeeper {
    QString name;
    bool saves;
    bool restores;
};
const QList<BoundsKeeper>& windowsKeepingBounds();

}  // namespace qm
