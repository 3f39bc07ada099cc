#pragma once
// A key of an emulated device. `pressed` comes when any mouse button goes down on it; `released` when that same
// mouse button comes up again, wherever the pointer is then, or when the key is used from the keyboard (Space),
// which sends no press. So every press that was sent is followed by exactly one release, whatever the mouse
// button. (QAbstractButton::pressed is not used: Space emits it too.)
#include <QPushButton>

namespace qm {

class EmuButton : public QPushButton {
    Q_OBJECT
public:
    explicit EmuButton(QWidget* parent = nullptr);
    EmuButton(const QString& caption, QWidget* parent);

    // The code of the key on the bus.
    int code() const { return code_; }
    void setCode(int code) { code_ = code; }

signals:
    void keyPressed(int code);
    void keyReleased(int code);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void onClicked();

    int code_ = 0;
    Qt::MouseButton held_ = Qt::NoButton;  // the mouse button that sent the press
    bool inMouseRelease_ = false;
};

}  // namespace qm
