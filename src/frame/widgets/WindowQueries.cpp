/*
 * Answers yes-or-no questions about fonts, loaded windows and child objects, looking afresh on
 * each call.
 */
#include "frame/widgets/WindowQueries.h"

#include "frame/widgets/WindowRegistry.h"

#include <QFontDatabase>
#include <QObject>

namespace qm {

bool FontInstalled(const QString& fontName) {
    return QFontDatabase::families().contains(fontName, Qt::CaseSensitive);
}

bool IsFormLoaded(const QString& windowName) {
    return !windowName.isEmpty() && FindLoadedWindow(windowName) != nullptr;
}

bool CollectionHasName(const QObject* owner, const QString& name) {
    // An empty name is refused first, because findChild() given a null string matches any child.
    if (!owner || name.isEmpty()) return false;
    return owner->findChild<QObject*>(name, Qt::FindChildrenRecursively) != nullptr;
}

}  // namespace qm
