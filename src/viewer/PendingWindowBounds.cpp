/*
 * Keeps a window's bounds as one comma-separated setting in twips, ordered top, left, height,
 * width, state; saving and restoring must agree on that order.
 */
#include "viewer/PendingWindowBounds.h"

#include "frame/Settings.h"
#include "viewer/Twips.h"

#include <QStringList>
#include <QWidget>

namespace qm {

namespace {
QString key(const QString& name) { return QStringLiteral("AppWindowBounds") + name; }
}  // namespace

void RestoreWindowBounds(QWidget* window, const QString& name) {
    const QStringList parts = GetSetting(key(name), QString()).split(QLatin1Char(','));
    // A missing setting splits into one empty part, so the window keeps its bounds.
    if (parts.size() < 4) return;
    QList<int> v;
    for (const QString& p : parts) v.append(p.trimmed().toInt());
    if (v[2] <= 0 || v[3] <= 0) return;
    window->setGeometry(twipsToPixelsX(v[1]), twipsToPixelsY(v[0]), twipsToPixelsX(v[3]), twipsToPixelsY(v[2]));
    // With only four parts stored, value(4) gives 0 and the window is not maximized.
    if (v.value(4) == 2) window->setWindowState(Qt::WindowMaximized);
}

void SaveWindowBounds(QWidget* window, const QString& name) {
    // A minimized window leaves the bounds saved earlier untouched.
    if (window->isMinimized()) return;
    const QRect g = window->geometry();
    SaveSetting(key(name), QStringLiteral("%1,%2,%3,%4,%5")
                               .arg(pixelsToTwipsY(g.top()))
                               .arg(pixelsToTwipsX(g.left()))
                               .arg(pixelsToTwipsY(g.height()))
                               .arg(pixelsToTwipsX(g.width()))
                               .arg(window->isMaximized() ? 2 : 0));
}

}  // namespace qm
