#pragma once
// Window and font queries. Which windows are loaded, and under which names, is the window registry's
// (WindowRegistry.h).
#include <QString>

class QObject;

namespace qm {

// True when an installed font family has exactly this name (case-sensitive).
bool FontInstalled(const QString& fontName);

// True when a window of this name is loaded (registered), case ignored.
bool IsFormLoaded(const QString& windowName);

// True when a control inside `owner` (at any depth) has exactly this object name.
bool CollectionHasName(const QObject* owner, const QString& name);

}  // namespace qm
