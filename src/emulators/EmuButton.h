#pragma once
// A key of an emulated device. A key's press message goes out when a mouse button goes down on it, whichever
// button; its release message when that button comes up again, wherever the mouse is then; the key's screen
// reaction runs only on a real click: the left button released over the key, or the key used from the keyboard.
// QAbstractButton's own pressed() is not used: Space emits it, and a keyboard press sends no press message.
#include <QPushButton>

namespace qm {

class EmuButton : public QPushButton {
    Q_OBJECT
public:
    explicit EmuButton(QWidget* parent = nullptr);

signals:
    // A mouse button went down on the key.
    void mouseDown(Qt::MouseButton button);
    // That mouse button came up again, over the key or not.
    void mouseUp(Qt::MouseButton button);
    // A real click, after mouseUp for a mouse click: the left button over the key, or the keyboard.
    void activated(bool byMouse);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    Qt::MouseButtons held_;
};

}  // namespace qm
