/*
 * Keeps a list of registered windows and answers questions about windows, child objects and fonts.
 * Entries are QPointers that turn null when their widget is destroyed; they are pruned before the
 * list is extended or copied, so callers get no null entries.
 */
#include "frame/WindowQueries.h"

#include <QFontDatabase>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace qm {

namespace {
QList<QPointer<QWidget>>& registry() {
    static QList<QPointer<QWidget>> windows;
    return windows;
}

void prune() { registry().removeIf([](const QPointer<QWidget>& w) { return w.isNull(); }); }
}  // namespace

void registerWindow(QWidget* window) {
    if (!window) return;
    prune();
    // Registering a window twice leaves one entry.
    if (!registry().contains(window)) registry().append(window);
}

QList<QWidget*> loadedWindows() {
    prune();
    QList<QWidget*> out;
    out.reserve(registry().size());
    for (const auto& w : registry()) out.append(w.data());
    return out;
}

bool FontInstalled(const QString& fontName) {
    return QFontDatabase::families().contains(fontName, Qt::CaseSensitive);
}

bool IsFormLoaded(const QString& windowName) {
    if (windowName.isEmpty()) return false;
    const QList<QWidget*> windows = loadedWindows();
    return std::any_of(windows.begin(), windows.end(), [&](const QWidget* w) {
        // Only the name counts, so a hidden window is still loaded.
        return w->objectName().compare(windowName, Qt::CaseInsensitive) == 0;
    });
}

bool CollectionHasName(const QObject* owner, const QString& name) {
    if (!owner || name.isEmpty()) return false;
    // Searches children at every depth, but not the owner itself; the name must match in case.
    return owner->findChild<QObject*>(name, Qt::FindChildrenRecursively) != nullptr;
}

}  // namespace qm
