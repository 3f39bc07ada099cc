#pragma once
// The windows the program has one of (progress, progress log, comment, item details, and every device, coding,
// status, tool and emulator window). One template gives each: the accessor that creates the window on first use
// as a top-level window owned by the main window (no task-bar entry), registration under the window's name,
// bounds restored on load and saved on close, the main window's icon, the language texts loaded, handlers ending
// in the common error box, and the bus requester handed to the constructor of a window that takes one.
//
// A window W derives from OneInstanceWindow<W, QDialog or QWidget>, befriends it, and defines
//     static constexpr const char* kWindowName = "...";   // registry and bounds name
//     static constexpr bool kKeepsBounds = ...;            // restore on load, save on close
// Its constructor takes the owner, then BusRequester& when it talks to the bus, then the accessor's arguments.
#include "frame/ByteText.h"
#include "frame/MessageBoxes.h"
#include "frame/ProgramState.h"

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace qm {

class BusRequester;

// The requester the windows get; the main window installs the link's. Asking while none is installed raises 5.
void setWindowRequester(BusRequester* requester);
BusRequester& windowRequester();

// A window's caption from its menu item's caption: without "&" and "…".
inline QString captionFromMenu(const QString& menuCaption) { return RemoveMenuControlChars(menuCaption); }

namespace detail {
// The steps every one-instance window shares, kept out of the template.
void loadOneInstance(QWidget* window, const QString& name, bool keepsBounds);
void unloadOneInstance(QWidget* window, const QString& name, bool keepsBounds);
}  // namespace detail

template <class W, class QtBase = QWidget>
class OneInstanceWindow : public QtBase {
public:
    static QString windowName() { return QString::fromLatin1(W::kWindowName); }

    // The window, created on first use.
    template <class... Args>
    static W* instance(Args&&... args) {
        if (!slot()) {
            W* window = nullptr;
            // Checked here, where the window's private constructor is visible.
            if constexpr (requires(QWidget* owner, BusRequester& link) { new W(owner, link, std::declval<Args>()...); })
                window = new W(ownerWindow(), windowRequester(), std::forward<Args>(args)...);
            else
                window = new W(ownerWindow(), std::forward<Args>(args)...);
            slot() = window;
            detail::loadOneInstance(window, windowName(), W::kKeepsBounds);
        }
        return slot();
    }
    // The window while it is loaded, else nullptr.
    static W* loaded() { return slot(); }

    // Closes and forgets the loaded window at once, so the next instance() builds a new one.
    static void unload() {
        if (W* window = slot()) {
            window->close();
            if (slot() == window) {  // the close was refused: drop it anyway
                detail::unloadOneInstance(window, windowName(), W::kKeepsBounds);
                slot() = nullptr;
                window->hide();
                window->deleteLater();
            }
        }
    }

protected:
    using QtBase::QtBase;

    // Runs an event handler's body; an error ends in the common error box.
    template <class Body>
    void handle(QStringView handlerName, Body&& body) {
        runHandler(this, handlerName, app::AppTitle, std::forward<Body>(body));
    }

    // Called once the window has accepted its close, before its bounds are saved.
    virtual void unloading() {}

    void closeEvent(QCloseEvent* e) override {
        QtBase::closeEvent(e);
        if (!e->isAccepted()) return;
        unloading();
        detail::unloadOneInstance(this, windowName(), W::kKeepsBounds);
        if (slot() == this) slot() = nullptr;
    }

private:
    static QWidget* ownerWindow();
    static QPointer<W>& slot() {
        static QPointer<W> window;
        return window;
    }
};

QWidget* oneInstanceOwner();

template <class W, class QtBase>
QWidget* OneInstanceWindow<W, QtBase>::ownerWindow() {
    return oneInstanceOwner();
}

}  // namespace qm
