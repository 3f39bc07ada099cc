#pragma once
// The program's list of loaded windows, in the order they were loaded. A window enters it when it loads
// (RegisterWindow) and leaves it when it is destroyed or unloads (UnregisterWindow). The language switch, the
// main window's unload and the "is this window open" queries walk it.
#include <QList>
#include <QString>

class QWidget;

namespace qm {

// The main window's name in the registry (and in its stored bounds).
inline const QString kMainWindowName = QStringLiteral("QuillmarMainForm");

// Adds the window under its name ("NAVE", "Scan", ...). Registering it again renames it in place.
void RegisterWindow(QWidget* window, const QString& name);
void UnregisterWindow(QWidget* window);

// The loaded windows, first loaded first.
QList<QWidget*> LoadedWindows();
// The name a window was registered under; empty when it is not loaded.
QString LoadedWindowName(const QWidget* window);
// The first loaded window of that name, compared without regard to case; nullptr when none.
QWidget* FindLoadedWindow(const QString& name);

// True when the window's border lets the user resize it (its minimum and maximum sizes differ).
bool HasSizableBorder(const QWidget* window);

}  // namespace qm
