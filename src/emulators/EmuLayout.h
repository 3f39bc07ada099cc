#pragma once
// What the small emulator windows share: places in twips (their layouts are given in twips), their window flags,
// and the wiring of a key's press and release.
#include "emulators/EmuButton.h"
#include "frame/widgets/Twips.h"

#include <QRectF>
#include <QWidget>

namespace qm::emu {

inline void place(QWidget* w, const QRectF& twips) {
    const int left = twipsToPixelsX(int(std::lround(twips.left())));
    const int top = twipsToPixelsY(int(std::lround(twips.top())));
    const int right = twipsToPixelsX(int(std::lround(twips.right())));
    const int bottom = twipsToPixelsY(int(std::lround(twips.bottom())));
    w->setGeometry(left, top, std::max(right - left, 1), std::max(bottom - top, 1));
}

// A rectangle of the given size centred on a point.
inline QRectF centredOn(QPointF centre, double width, double height) {
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

// The window's inner size, fixed: no resizing, no minimise or maximise box.
inline void fixInnerSize(QWidget* window, double widthTwips, double heightTwips) {
    window->setFixedSize(twipsToPixelsX(int(std::lround(widthTwips))), twipsToPixelsY(int(std::lround(heightTwips))));
}

// The flags of an emulator window: a tool window of the main window with a caption and a close box only.
inline constexpr Qt::WindowFlags kWindowFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// A key's press goes out when a mouse button goes down on it; its release when that button comes up, or when the
// key is used from the keyboard (which sends no press).
template <class Press, class Release>
void connectKey(EmuButton* key, QObject* context, Press press, Release release) {
    QObject::connect(key, &EmuButton::mouseDown, context, [press](Qt::MouseButton) { press(); });
    QObject::connect(key, &EmuButton::mouseUp, context, [release](Qt::MouseButton) { release(); });
    QObject::connect(key, &EmuButton::activated, context, [release](bool byMouse) {
        if (!byMouse) release();
    });
}

}  // namespace qm::emu
