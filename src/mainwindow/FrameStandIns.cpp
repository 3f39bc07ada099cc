/*
 * Looks after how windows appear: it pads their tool-tips, keeps their position and size in the
 * settings between runs, and sets the program font on them and their children. Saving and
 * restoring share one key and one field order, so a change to either must be made on both sides.
 */
#include "mainwindow/FrameStandIns.h"

#include "frame/Twips.h"

#include "frame/ByteText.h"
#include "frame/Settings.h"

#include <QApplication>
#include <QWidget>

namespace qm::standin {

QString PadToolTipText(const QString& text) {
    return QLatin1Char(' ') + RemoveMenuControlChars(text) + QLatin1Char(' ');
}

void PadToolTips(QWidget* window) {
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        // Trimming first lets the padding run again without growing: " Open " goes back to "Open"
        // and then to " Open ".
        const QString tip = w->toolTip().trimmed();
        if (w->toolTip().isEmpty()) continue;
        w->setToolTip(tip.isEmpty() ? QString() : PadToolTipText(tip));
    }
}

namespace {
// Windows with the same object name share one entry, so the name must be set before saving or
// restoring.
QString boundsKey(const QWidget* window) { return QStringLiteral("AppWindowBounds") + window->objectName(); }
}  // namespace

void SaveWindowBounds(QWidget* window) {
    if (window->isMinimized()) return;
    const QRect g = window->isMaximized() ? window->normalGeometry() : window->geometry();
    // pos() counts the window frame and geometry() does not; move() also places the frame, so a
    // normal window returns to the same spot.
    const QPoint pos = window->isMaximized() ? g.topLeft() : window->pos();
    const int state = window->isMaximized() ? 2 : 0;
    SaveSetting(boundsKey(window), QStringLiteral("%1,%2,%3,%4,%5")
                                       .arg(pixelsToTwipsY(pos.y()))
                                       .arg(pixelsToTwipsX(pos.x()))
                                       .arg(pixelsToTwipsY(g.height()))
                                       .arg(pixelsToTwipsX(g.width()))
                                       .arg(state));
}

void RestoreWindowBounds(QWidget* window) {
    const QString value = GetSetting(boundsKey(window), QString());
    if (value.isEmpty()) return;
    // A short value is filled up to five fields, so that the indexes below stay in range.
    QStringList f = value.split(QLatin1Char(','));
    while (f.size() < 5) f << QString();
    if (f[4].isEmpty()) f[4] = QStringLiteral("0");
    const auto num = [&](int i) { return ValLeadingNumber(f[i]); };
    if (num(4) == 2) {
        window->setWindowState(Qt::WindowMaximized);
        return;
    }
    window->setWindowState(Qt::WindowNoState);
    window->move(twipsToPixelsX(num(1)), twipsToPixelsY(num(0)));
    window->resize(twipsToPixelsX(num(3)), twipsToPixelsY(num(2)));
}

QFont GetSystemFont(int index) { return index == 4 ? QApplication::font("QMessageBox") : QFont(); }

void ApplyAppFont(QWidget* window, const QFont& font) {
    QFont top = window->font();
    top.setFamilies(font.families());
    window->setFont(top);
    // Each child starts from its own font, so bold or italic survives the new family and size.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        QFont f = child->font();
        f.setFamilies(font.families());
        f.setPointSizeF(font.pointSizeF());
        child->setFont(f);
    }
}

}  // namespace qm::standin
