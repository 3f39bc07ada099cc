#pragma once
// Window positions and sizes kept between runs: "AppWindowBounds" + the window's name =
// "top,left,height,width,state" in twips, state 0 normal, 1 minimised, 2 maximised.
#include "frame/widgets/WindowRegistry.h"

#include <QMargins>
#include <QRect>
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
// A top-level window's stored bounds that no longer lie wholly on the screen (the screen has changed since) are
// moved into its visible area, and a sizable window larger than that area shrinks to it; checked again as the
// window is first shown, when its own load has given it its size. An MDI child is kept inside the MDI area's
// client area the same way. A main window stored maximised gets the stored normal bounds, kept on the screen,
// behind its maximised state.
void RestoreWindowBounds(QWidget* window, const QString& name = {}, WindowBorder border = WindowBorder::Auto);
// True when bounds are stored under the window name.
bool hasStoredWindowBounds(const QString& name);

// ---- Where top-level windows go on the screen (frame rectangles, in global coordinates) ----

// The visible area of the screen the rectangle's centre is on (without task bars and docks), else the primary
// screen's; empty without a screen.
QRect visibleScreenArea(const QRect& frame);
// `frame` moved into `area` when it sticks out; a frame larger than the area shrinks to it when `resizable`, down
// to `minimum`, and otherwise keeps its top-left corner in the area. A frame already inside keeps its place.
QRect keptInside(const QRect& frame, const QRect& area, bool resizable, const QSize& minimum = {});
// Where a new window with a frame of `size` opens: centred over `client` (the main window's client area below its
// menu bar and tool bars). One taller than the room below `below` (the bottom of the main window's menu bar)
// starts just under it; one taller than the whole area at the area's top. Always inside `area`.
QRect centredOver(const QSize& size, const QRect& client, int below, const QRect& area);
// The frame around a window's inner area: the window's own once the window system has framed it, else the main
// window's as the best guess, else a title bar and borders as the style draws them.
QMargins expectedFrameMargins(const QWidget* window);
// Opens a top-level window where the user sees it: centred over the main window's client area unless it was
// given a position, and wholly on the screen in every case.
void placeOnScreen(QWidget* window);
// placeOnScreen as the window is first shown, once its size is known; a window the program makes larger later is
// moved back onto the screen.
void placeOnScreenWhenShown(QWidget* window);

// The windows that keep their bounds, and which of the two steps each one does.
struct BoundsKeeper {
    QString name;
    bool saves;
    bool restores;
};
const QList<BoundsKeeper>& windowsKeepingBounds();

}  // namespace qm
