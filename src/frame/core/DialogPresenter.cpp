#include "frame/core/DialogPresenter.h"

#include <QtGlobal>

namespace qm {

namespace {
DialogPresenter* g_base = nullptr;
DialogPresenter* g_presenter = nullptr;
}  // namespace

DialogPresenter& dialogs() {
    if (g_presenter) return *g_presenter;
    if (!g_base) qFatal("No dialog presenter installed: call installQtDialogs() at start or install a recorder.");
    return *g_base;
}

DialogPresenter* setDialogPresenter(DialogPresenter* presenter) {
    DialogPresenter* previous = g_presenter;
    g_presenter = presenter;
    return previous;
}

void setBaseDialogPresenter(DialogPresenter* presenter) { g_base = presenter; }

}  // namespace qm
