#include "frame/widgets/WindowBounds.h"

#include "frame/core/ByteText.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/core/Settings.h"
#include "frame/widgets/Twips.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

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

bool hasFixedSize(const QWidget* w) { return w->minimumSize() == w->maximumSize(); }

// The start of a span of `length` moved into the area's span; a longer one starts where the area does.
int keptOn(int start, int length, int areaStart, int areaLength) {
    if (length >= areaLength) return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

// The client area of the MDI area around an MDI sub-window, in its coordinates; empty while the area is not laid
// out (the main window not shown yet).
QRect mdiClientArea(const QMdiSubWindow* sub) {
    const QMdiArea* area = sub->mdiArea();
    if (!area || !area->isVisible()) return {};
    return QRect(QPoint(0, 0), area->viewport()->size());
}

// A window's position and inner size moved into where it is seen: a top-level window into the visible screen, an
// MDI sub-window (its frame is its geometry) into the MDI area's client area.
void keepOnScreen(QWidget* window, QPoint& position, QSize& size, bool resizable) {
    if (const auto* sub = qobject_cast<const QMdiSubWindow*>(window)) {
        const QRect kept = keptInside(QRect(position, size), mdiClientArea(sub), resizable, window->minimumSize());
        position = kept.topLeft();
        size = kept.size();
        return;
    }
    if (!window->isWindow()) return;
    const QMargins margins = expectedFrameMargins(window);
    const QRect frame(position, size.grownBy(margins));
    const QRect kept = keptInside(frame, visibleScreenArea(frame), resizable, window->minimumSize().grownBy(margins));
    position = kept.topLeft();
    size = kept.size().shrunkBy(margins);
}

// An MDI sub-window moved and shrunk into its area's client area, as a top-level window is kept on the screen.
void keepInMdiArea(QMdiSubWindow* sub) {
    if (sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) return;
    QPoint position = sub->pos();
    QSize size = sub->size();
    keepOnScreen(sub, position, size, sub->minimumSize() != sub->maximumSize());
    if (size != sub->size()) sub->resize(size);
    if (position != sub->pos()) sub->move(position);
}

QRect globalRect(const QWidget* w) { return {w->mapToGlobal(QPoint(0, 0)), w->size()}; }

// Moves a window's frame to `at`. A top-level window that exists in the window system but has no frame yet places
// its inner area where it is moved: that goes where the expected frame puts it.
void moveFrameTo(QWidget* window, QPoint at) {
    if (window->isWindow() && window->testAttribute(Qt::WA_WState_Created) &&
        (!window->windowHandle() || window->windowHandle()->frameMargins().isNull())) {
        const QMargins margins = expectedFrameMargins(window);
        at += QPoint(margins.left(), margins.top());
    }
    window->move(at);
}

// Places its window as the window is first shown, and keeps it wholly on the screen when the program moves or
// resizes it later (a monitor model that needs a larger window); what the user does to it stays as the user left it.
class ScreenPlacement : public QObject {
public:
    explicit ScreenPlacement(QWidget* window) : QObject(window) {
        setObjectName(QStringLiteral("ScreenPlacement"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(window)) keepInMdiArea(sub);
            else placeOnScreen(window);
        } else if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && shown_ &&
                   !event->spontaneous() && window->isVisible() && window->isWindow() &&
                   !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) {
            const QRect frame(window->pos(), window->size().grownBy(expectedFrameMargins(window)));
            const QRect kept = keptInside(frame, visibleScreenArea(frame), false);
            if (kept.topLeft() != frame.topLeft()) moveFrameTo(window, kept.topLeft());
        }
        return false;
    }

private:
    bool shown_ = false;
};

WindowBorder resolve(WindowBorder border, QWidget* window, QWidget* frame, const QString& name) {
    if (border != WindowBorder::Auto) return border;
    if ((name.isEmpty() ? window->objectName() : name) == kMainWindowName) return WindowBorder::MainFrame;
    return hasFixedSize(window) || hasFixedSize(frame) ? WindowBorder::Fixed : WindowBorder::Sizable;
}
}  // namespace

void SaveWindowBounds(QWidget* window, const QString& name) {
    if (!window) return;
    QWidget* frame = boundsWidget(window);
    if (frame->isMinimized()) return;
    const int state = frame->isMaximized() ? StateMaximised : StateNormal;
    const QStringList fields{
        QString::number(pixelsToTwips(frame->y(), Qt::Vertical)),
        QString::number(pixelsToTwips(frame->x(), Qt::Horizontal)),
        QString::number(pixelsToTwips(frame->height(), Qt::Vertical)),
        QString::number(pixelsToTwips(frame->width(), Qt::Horizontal)),
        QString::number(state),
    };
    SaveSetting(keyFor(window, name), fields.join(QLatin1Char(',')));
}

bool hasStoredWindowBounds(const QString& name) { return !GetSetting(kKeyPrefix + name, QString()).isEmpty(); }

void RestoreWindowBounds(QWidget* window, const QString& name, WindowBorder border) {
    if (!window) return;
    const QString value = GetSetting(keyFor(window, name), QString());
    if (value.isEmpty()) return;
    QStringList fields = value.split(QLatin1Char(','));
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
    // Kept on the screen, or inside the MDI area, also where that is known only once the window is shown.
    if (frame->isWindow() || qobject_cast<QMdiSubWindow*>(frame)) placeOnScreenWhenShown(frame);
    const Qt::WindowStates others = frame->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    const WindowBorder resolved = resolve(border, window, frame, name);
    QPoint position(twipsToPixels(left, Qt::Horizontal), twipsToPixels(top, Qt::Vertical));
    QSize size(twipsToPixels(width, Qt::Horizontal), twipsToPixels(height, Qt::Vertical));
    if (state == double(StateMaximised)) {
        // The normal bounds behind the maximised main window are those stored, on this screen: un-maximised, it
        // fits the screen.
        if (resolved == WindowBorder::MainFrame) {
            frame->setWindowState(others);
            keepOnScreen(frame, position, size, true);
            moveFrameTo(frame, position);
            frame->resize(size);
        }
        frame->setWindowState(others | Qt::WindowMaximized);
        return;
    }
    switch (resolved) {
    case WindowBorder::MainFrame:
        // A minimised main window from an older version opens normal.
        frame->setWindowState(others);
        keepOnScreen(frame, position, size, true);
        moveFrameTo(frame, position);
        frame->resize(size);
        break;
    case WindowBorder::Sizable:
        // The window's own minimum applies first, as it will when the size is set.
        size = size.expandedTo(frame->minimumSize());
        keepOnScreen(frame, position, size, true);
        moveFrameTo(frame, position);
        frame->resize(size);
        break;
    case WindowBorder::Fixed: {
        QSize own = frame->size();
        keepOnScreen(frame, position, own, false);
        moveFrameTo(frame, position);
        break;
    }
    case WindowBorder::Auto:
    case WindowBorder::Other:
        break;
    }
}

QRect visibleScreenArea(const QRect& frame) {
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect keptInside(const QRect& frame, const QRect& area, bool resizable, const QSize& minimum) {
    if (area.isEmpty() || area.contains(frame)) return frame;
    QSize size = frame.size();
    if (resizable) size = size.boundedTo(area.size()).expandedTo(minimum);
    return {QPoint(keptOn(frame.x(), size.width(), area.x(), area.width()),
                   keptOn(frame.y(), size.height(), area.y(), area.height())),
            size};
}

QRect centredOver(const QSize& size, const QRect& client, int below, const QRect& area) {
    QPoint at(client.x() + (client.width() - size.width()) / 2, client.y() + (client.height() - size.height()) / 2);
    // Below the client area's top while it fits on the screen, and never over the menu bar while it fits below it.
    const int bottom = area.y() + area.height();
    at.setY(std::max(std::min(std::max(at.y(), client.y()), bottom - size.height()), below));
    return keptInside(QRect(at, size), area, false);
}

QMargins expectedFrameMargins(const QWidget* window) {
    for (const QWidget* framed : {window, static_cast<const QWidget*>(mainWindow())}) {
        if (!framed || !framed->isVisible() || !framed->windowHandle()) continue;
        const QMargins margins = framed->windowHandle()->frameMargins();
        if (!margins.isNull()) return margins;
    }
    // No window is framed yet (the main window at its start): a title bar and thin borders, as the style draws them.
    const QStyle* style = window ? window->style() : QApplication::style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    return {border, style->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border};
}

void placeOnScreen(QWidget* window) {
    if (!window || !window->isWindow() ||
        (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QMargins margins = expectedFrameMargins(window);
    const QSize frameSize = window->size().grownBy(margins);
    const bool resizable = !hasFixedSize(window);
    QRect frame(window->pos(), frameSize);
    QRect area = visibleScreenArea(frame);
    const QWidget* main = mainWindow();
    if (!window->testAttribute(Qt::WA_Moved)) {
        // Over the main window's client area, below its menu bar and tool bars; on the screen alone without it.
        QRect client = area;
        int below = area.y();
        if (main && main != window && main->isVisible() && !main->isMinimized()) {
            area = visibleScreenArea(main->frameGeometry());
            const auto* frameWindow = qobject_cast<const QMainWindow*>(main);
            const QWidget* central = frameWindow ? frameWindow->centralWidget() : nullptr;
            client = central ? globalRect(central) : globalRect(main);
            const QWidget* menuBar = frameWindow ? frameWindow->menuWidget() : nullptr;
            below = menuBar && menuBar->isVisible() ? globalRect(menuBar).bottom() + 1 : client.y();
        }
        frame = centredOver(frameSize, client, below, area);
    }
    frame = keptInside(frame, area, resizable, window->minimumSize().grownBy(margins));
    if (frame.size() != frameSize) window->resize(frame.size().shrunkBy(margins));
    if (frame.topLeft() != window->pos()) moveFrameTo(window, frame.topLeft());
}

void placeOnScreenWhenShown(QWidget* window) {
    if (!window || window->isVisible()) return;
    if (window->findChild<ScreenPlacement*>(QStringLiteral("ScreenPlacement"), Qt::FindDirectChildrenOnly)) return;
    new ScreenPlacement(window);
}

const QList<BoundsKeeper>& windowsKeepingBounds() {
    static const QList<BoundsKeeper> keepers = [] {
        QList<BoundsKeeper> list;
        for (const char* name : {"NAVE", "Scan", "TV", "Clock", "K1200", "BMBT", "LCM", "Options", "PDC", "DSP",
                                 "AddComment", "CheckControl", "QuillmarMainForm", "FileViewer", "TEL", "RAD"})
            list.append({QString::fromLatin1(name), true, true});
        list.append({QStringLiteral("MsgEditer"), true, false});
        list.append({QStringLiteral("ExportLogAs"), false, true});
        list.append({QStringLiteral("DeviceSelect"), false, true});
        return list;
    }();
    return keepers;
}

}  // namespace qm
