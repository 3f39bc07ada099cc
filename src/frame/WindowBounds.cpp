/*
 * Stores a window's place, size and state as one comma-separated setting and puts them back later.
 * Saving and restoring find the widget to act on and the settings key through the same two
 * helpers, so both must be given the same name to meet at one entry. On restoring, a maximised
 * state is applied at once; otherwise the border kind decides whether position, size or neither is
 * set.
 */
#include "frame/WindowBounds.h"

#include "frame/ByteText.h"
#include "frame/Settings.h"
#include "frame/Twips.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace qm {

namespace {
const QString kKeyPrefix = QStringLiteral("AppWindowBounds");

enum StoredState { StateNormal = 0, StateMinimised = 1, StateMaximised = 2 };

// The widget whose bounds count: the MDI sub-window around a child window, else the window itself.
QWidget* boundsWidget(QWidget* window) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) return sub;
    return window;
}

QString keyFor(QWidget* window, const QString& name) {
    return kKeyPrefix + (name.isEmpty() ? window->objectName() : name);
}

// Both width and height must be pinned for the sizes to be equal; a window fixed in one direction
// only counts as sizable.
bool hasFixedSize(const QWidget* w) { return w->minimumSize() == w->maximumSize(); }

WindowBorder resolve(WindowBorder border, QWidget* window, QWidget* frame, const QString& name) {
    if (border != WindowBorder::Auto) return border;
    // Tested before the sizes, so the main window is treated as MainFrame even when its size is
    // fixed.
    if ((name.isEmpty() ? window->objectName() : name) == kMainWindowName) return WindowBorder::MainFrame;
    return hasFixedSize(window) || hasFixedSize(frame) ? WindowBorder::Fixed : WindowBorder::Sizable;
}
}  // namespace

void SaveWindowBounds(QWidget* window, const QString& name) {
    if (!window) return;
    QWidget* frame = boundsWidget(window);
    // The bounds stored earlier stay in place, so the next start still has a usable position.
    if (frame->isMinimized()) return;
    const int state = frame->isMaximized() ? StateMaximised : StateNormal;
    // The order is top, left, height, width, state, and RestoreWindowBounds reads by these
    // positions. At 15 twips a pixel, a normal window at x 20, y 10, 400 wide and 300 high gives
    // "150,300,4500,6000,0".
    const QStringList fields{
        QString::number(pixelsToTwips(frame->y(), Qt::Vertical)),
        QString::number(pixelsToTwips(frame->x(), Qt::Horizontal)),
        QString::number(pixelsToTwips(frame->height(), Qt::Vertical)),
        QString::number(pixelsToTwips(frame->width(), Qt::Horizontal)),
        QString::number(state),
    };
    SaveSetting(keyFor(window, name), fields.join(QLatin1Char(',')));
}

void RestoreWindowBounds(QWidget* window, const QString& name, WindowBorder border) {
    if (!window) return;
    const QString value = GetSetting(keyFor(window, name), QString());
    if (value.isEmpty()) return;
    QStringList fields = value.split(QLatin1Char(','));
    // A shorter value is filled up so that the five reads below stay within the list, and its
    // state counts as normal.
    if (fields.size() < 5) {
        while (fields.size() < 5) fields.append(QString());
        fields[4] = QStringLiteral("0");
    }
    const double top = ValLeadingNumber(fields[0]);
    const double left = ValLeadingNumber(fields[1]);
    const double height = ValLeadingNumber(fields[2]);
    const double width = ValLeadingNumber(fields[3]);
    const double state = ValLeadingNumber(fields[4]);

    QWidget* frame = boundsWidget(window);
    // Minimised and maximised are taken out; other state flags, such as full screen, are kept.
    const Qt::WindowStates others = frame->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    // This comes before the border is looked at, so a window of fixed size is maximised too, and
    // the stored position and size go unused.
    if (state == double(StateMaximised)) {
        frame->setWindowState(others | Qt::WindowMaximized);
        return;
    }
    // Left comes first here, although top comes first in the stored text.
    const QPoint position(twipsToPixels(left, Qt::Horizontal), twipsToPixels(top, Qt::Vertical));
    const QSize size(twipsToPixels(width, Qt::Horizontal), twipsToPixels(height, Qt::Vertical));
    switch (resolve(border, window, frame, name)) {
    case WindowBorder::MainFrame:
        // A minimised main window from an older version opens normal.
        frame->setWindowState(others);
        // The state is cleared before this, so the position and size apply to a normal window.
        frame->move(position);
        frame->resize(size);
        break;
    case WindowBorder::Sizable:
        frame->move(position);
        frame->resize(size);
        break;
    case WindowBorder::Fixed:
        frame->move(position);
        break;
    // resolve() has already replaced Auto by another kind; it is listed to complete the switch.
    case WindowBorder::Auto:
    case WindowBorder::Other:
        break;
    }
}

// The list is built at the first call and shared by later ones.
const QList<BoundsKeeper>& windowsKeepingBounds() {
    static const QList<BoundsKeeper> keepers = [] {
        QList<BoundsKeeper> list;
        for (const char* name : {"NAVE", "Scan", "TV", "Clock", "K1200", "BMBT", "LCM", "Options", "PDC", "DSP",
                                 "AddComment", "CheckControl", "QuillmarMainForm", "FileViewer", "TEL", "RAD"})
            list.append({QString::fromLatin1(name), true, true});
        // The flags are saves, then restores: this one only stores its bounds, the two after it
        // only read them back.
        list.append({QStringLiteral("MsgEditer"), true, false});
        list.append({QStringLiteral("ExportLogAs"), false, true});
        list.append({QStringLiteral("DeviceSelect"), false, true});
        return list;
    }();
    return keepers;
}

}  // namespace qm
