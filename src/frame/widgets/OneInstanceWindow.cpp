#include "frame/widgets/OneInstanceWindow.h"

#include "frame/core/Language.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/core/QmError.h"
#include "frame/widgets/WindowBounds.h"
#include "frame/widgets/WindowRegistry.h"

namespace qm {

namespace {
BusRequester* g_requester = nullptr;

// A window of the main window stays above it, as its dialog: a plain top-level window would go behind the main
// window whenever the user clicks that. Its title bar keeps the buttons it asked for, or all of them.
void ownByMainWindow(QWidget* window) {
    if (window->windowType() != Qt::Window) return;
    constexpr Qt::WindowFlags kTitleBarHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                               Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                               Qt::WindowCloseButtonHint;
    Qt::WindowFlags flags = (window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog;
    if (!(flags & kTitleBarHints))
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint;
    window->setWindowFlags(flags);
}
}  // namespace

void setWindowRequester(BusRequester* requester) { g_requester = requester; }

BusRequester& windowRequester() {
    if (!g_requester) raiseError(err::InvalidCall, QStringLiteral("No bus requester for the windows"),
                                 QStringLiteral("windowRequester"));
    return *g_requester;
}

QWidget* oneInstanceOwner() { return mainWindow(); }

namespace detail {

void refuseSecondJob() {
    throw QmError(err::errBusJobRunning, LoadResString(errorTextId(err::errBusJobRunning)), QString());
}

void loadOneInstance(QWidget* window, const QString& name, bool keepsBounds) {
    window->setObjectName(name);
    window->setAttribute(Qt::WA_DeleteOnClose);
    ownByMainWindow(window);
    if (const QWidget* main = mainWindow()) window->setWindowIcon(main->windowIcon());
    if (keepsBounds) RestoreWindowBounds(window, name);
    if (auto* texts = dynamic_cast<LanguageAware*>(window)) texts->loadLngResource(app::CurrentLanguage);
    RegisterWindow(window, name);
    placeOnScreenWhenShown(window);
}

void unloadOneInstance(QWidget* window, const QString& name, bool keepsBounds) {
    if (keepsBounds) SaveWindowBounds(window, name);
    UnregisterWindow(window);
}

}  // namespace detail

}  // namespace qm
