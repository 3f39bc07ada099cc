#pragma once
// The multi-information display, front (0xC0) or rear (0xA0) by its tag "F" or "R": it announces itself and asks
// the radio for its status when it opens, repeats the request every 10 s, and sends the frames of its twelve keys
// and its two volume buttons. It receives nothing; its display reads "Under Construction!".
#include "frame/core/ClassicTimer.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QWidget>

#include <array>

class QLineEdit;
class QPushButton;

namespace qm {

class EmuButton;
class ShapeWidget;

class MidWindow : public OneInstanceWindow<MidWindow, QWidget> {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "MIDemu";
    static constexpr bool kKeepsBounds = false;
    static constexpr int kKeys = 12;

    // The role: "R" rear, anything else front. Read afresh at each send.
    QString role() const;
    void setRole(const QString& tag);
    quint8 sender() const;

    void displayMsg() {}
    void MIDDevice_Status_Request(quint8 DeviceToInterrogate);
    void MIDDeviceStatusReady(quint8 Requester, bool AfterReset);

    void Cmd_Key_MouseDown(int index);
    void Cmd_Key_Click(int index);
    void Cmd_Vol_Click(int index);
    void Tmr_Timer(int index);

    std::array<EmuButton*, kKeys> Cmd_Key{};
    std::array<QLineEdit*, kKeys> Txt_SftKey{};
    QLineEdit* Txt_Display = nullptr;
    std::array<EmuButton*, 2> Cmd_Vol{};
    QPushButton* Cmd_ON = nullptr;
    QPushButton* Cmd_m = nullptr;
    QPushButton* Cmd_Seek_Dn = nullptr;
    QPushButton* Cmd_Seek_Up = nullptr;
    std::array<QPushButton*, 6> Cmd_Audio{};
    ShapeWidget* Shp_VolBkgd = nullptr;
    std::array<ShapeWidget*, 3> Shp_TelLED{};
    std::array<ShapeWidget*, 2> Shp_RndLED{};
    std::array<ClassicTimer*, 2> Tmr{};  // 0 status request every 10 s, 1 long press

private:
    friend class OneInstanceWindow<MidWindow, QWidget>;
    MidWindow(QWidget* owner, BusRequester& link, const QString& tag);

    void layOut();
    void send(const QByteArray& frame);

    BusRequester& link_;
    int heldKey_ = 0;  // Tmr(1)'s tag
};

}  // namespace qm
