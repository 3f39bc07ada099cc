#pragma once
// Window and font queries, and the list of the program's loaded windows.
//
// A window counts as loaded from its registration (in its constructor) until it is destroyed; its name is its
// objectName. The list keeps the order of loading.
#include <QList>
#include <QString>

class QObject;
class QWidget;

namespace qm {

void registerWindow(QWidget* window);
// The loaded windows, oldest first.
QList<QWidget*> loadedWindows();

// True when an installed font family has exactly this name (case-sensitive).
bool FontInstalled(const QString& fontName);

// True when a loaded window has this name, case ignored.
bool IsFormLoaded(const QString& windowName);

// True when a control inside `owner` (at any depth) has exactly this object name.
bool CollectionHasName(const QObject* owner, const QString& name);

}  // namespace qm
