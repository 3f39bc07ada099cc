/*
 * Holds one ordered list of windows and their names, which all lookups search from the front.
 * Entries hold guarded pointers, so a destroyed window reads as null and is skipped or dropped.
 * Registering also ties removal to the window's destroyed signal.
 */
#include "frame/widgets/WindowRegistry.h"

#include <QPointer>
#include <QWidget>

namespace qm {

namespace {
struct Entry {
    QPointer<QWidget> window;
    QString name;
};

QList<Entry>& entries() {
    static QList<Entry> list;
    return list;
}

void dropDestroyed() {
    entries().removeIf([](const Entry& e) { return e.window.isNull(); });
}
}  // namespace

void RegisterWindow(QWidget* window, const QString& name) {
    if (!window) return;
    dropDestroyed();
    for (Entry& e : entries()) {
        if (e.window == window) {
            // Renaming keeps the window's place in the order and returns before a second
            // connection is made.
            e.name = name;
            return;
        }
    }
    entries().append({window, name});
    QObject::connect(window, &QObject::destroyed, [window] { UnregisterWindow(static_cast<QWidget*>(window)); });
}

void UnregisterWindow(QWidget* window) {
    // By the time destroyed is emitted the guarded pointer is already null, so null entries are
    // removed along with the matching one.
    entries().removeIf([window](const Entry& e) { return e.window.isNull() || e.window.data() == window; });
}

QList<QWidget*> LoadedWindows() {
    dropDestroyed();
    QList<QWidget*> list;
    for (const Entry& e : entries()) list.append(e.window.data());
    return list;
}

QString LoadedWindowName(const QWidget* window) {
    for (const Entry& e : entries())
        if (e.window && e.window.data() == window) return e.name;
    return {};
}

QWidget* FindLoadedWindow(const QString& name) {
    for (const Entry& e : entries())
        if (e.window && e.name.compare(name, Qt::CaseInsensitive) == 0) return e.window.data();
    return nullptr;
}

bool HasSizableBorder(const QWidget* window) {
    // A difference in one direction is enough: 300x200 to 300x500 counts as sizable.
    return window && window->minimumSize() != window->maximumSize();
}

}  // namespace qm
