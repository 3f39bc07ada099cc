#pragma once
// Small frame services the main window needs (tool-tip padding, window bounds, the program font, the list of
// loaded windows), kept here in one place until the frame offers them.
#include <QFont>
#include <QString>
#include <QWidgetList>

class QWidget;

namespace qm::standin {

// " " + the text without "&" and "…" + " ".
QString PadToolTipText(const QString& text);
// Every tool-tip of the window and its children in padded form; one that is blank after trimming is cleared.
void PadToolTips(QWidget* window);

// "AppWindowBounds" + the window's name = top, left, height, width (twips) and state (0 normal, 1 minimised,
// 2 maximised). Nothing is saved while the window is minimised; a stored state 1 restores as normal.
void SaveWindowBounds(QWidget* window);
void RestoreWindowBounds(QWidget* window);

// The system's message font (index 4); the application font on this platform.
QFont GetSystemFont(int index);
// The font's family on the window and family and size on all its children.
void ApplyAppFont(QWidget* window, const QFont& font);

}  // namespace qm::standin
