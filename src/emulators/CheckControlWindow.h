#pragma once
// The check-control display: a 20-character line between "<" and ">" that shows the check-control texts sent to
// the cluster (0x80) or to 0x30 while it is open, and clears itself after "appCCemuClearScreenAfterTime_ms"; its
// CHECK and BC buttons send their frames from the cluster to 0xFF.
#include "bus/FrameSource.h"
#include "frame/core/ClassicTimer.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QWidget>

#include <array>

class QLineEdit;

namespace qm {

class EmuButton;

class CheckControlWindow : public OneInstanceWindow<CheckControlWindow, QWidget> {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "CheckControl";
    static constexpr bool kKeepsBounds = true;
    static constexpr int kCheck = 1;
    static constexpr int kBc = 2;

    ~CheckControlWindow() override;

    // A received frame to 0x80 or 0x30, in I/K form: texts of commands 1A, 23 and 52 are shown, the rest and
    // frames too short to read are passed over.
    void showText(const QByteArray& RxMsg);

    void Btn_MouseDown(int index);
    void Btn_Click(int index);
    void TmrCLS_Timer();

    QLineEdit* CCtext = nullptr;
    std::array<EmuButton*, 3> Btn{};  // 0 the hidden template
    ClassicTimer* TmrCLS = nullptr;

protected:
    void unloading() override;

private:
    friend class OneInstanceWindow<CheckControlWindow, QWidget>;
    CheckControlWindow(QWidget* owner, BusRequester& link);

    void setOpen(bool open);

    BusRequester& link_;
    QString cleared_;  // the display the clear timer returns to
    bool open_ = false;
    FrameRegistration texts_;
};

}  // namespace qm
