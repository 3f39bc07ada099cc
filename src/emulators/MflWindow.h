#pragma once
// The steering-wheel buttons: a wheel with its keys, each sending what the wheel's button device (0x50) sends. A
// key of the 3B group sends a press, a long press after a second held, and a release; the volume keys send at the
// press only; AUC sends a press and a release to 0x5B. Ctrl+Up, Ctrl+Down, Ctrl+R, Ctrl+T and Ctrl+A work the
// keys 1, 8, 2, 128 and 129 from the keyboard. It receives nothing.
#include "frame/core/ClassicTimer.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QMap>
#include <QWidget>

#include <array>

namespace qm {

class EmuButton;
class ShapeWidget;

class MflWindow : public OneInstanceWindow<MflWindow, QWidget> {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "MFL";
    static constexpr bool kKeepsBounds = false;

    void sendMFL_AUC3A_Cmd(int BtnState);
    void sendMFL_3B_Cmd(int BtnIndex, int BtnState);
    void sendMFL_Vol32_Cmd(int BtnIndex);
    void SetSpecialButtonCaptions();

    void Btn_MouseDown(int index);
    void Btn_Click(int index);
    void Tmr_BtnLong_Timer();

    // The button of a code (1, 2, 8, 16, 17, 20 to 23, 128, 129), or nullptr.
    EmuButton* button(int code) const { return buttons_.value(code); }
    ClassicTimer* Tmr_BtnLong = nullptr;
    std::array<ShapeWidget*, 2> Shape1{};
    std::array<ShapeWidget*, 3> Shape2{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class OneInstanceWindow<MflWindow, QWidget>;
    MflWindow(QWidget* owner, BusRequester& link);

    bool keyEvent(QKeyEvent* e, bool down);

    BusRequester& link_;
    QMap<int, EmuButton*> buttons_;
    int longButton_ = 0;      // Tmr_BtnLong's tag
    QMap<int, int> heldKeys_;  // key -> button code, for the keys that sent a press
};

}  // namespace qm
