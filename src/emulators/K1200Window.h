#pragma once
// The K1200 radio controller: the motorcycle's handlebar switches and the radio's control panel with its
// 8-character display. It sends the button frames to the radio as the cluster (0x80) or the MID (0xC0), plays the
// cluster towards the radio (status, ignition, a status request and the speed every 10 s), and shows the display
// texts the radio sends while it is open.
#include "bus/FrameSource.h"
#include "frame/core/ClassicTimer.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QSizeF>
#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qm {

class EmuButton;

class K1200Window : public OneInstanceWindow<K1200Window, QWidget>, public LanguageAware {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "K1200";
    static constexpr bool kKeepsBounds = true;
    static constexpr int kButtons = 15;  // codes 0 to 14; 0 and 1 are never shown

    ~K1200Window() override;

    bool K1200RadioOn = false;

    // A display text from the radio (68 .. 80|FF 23 ...), in I/K form. Never raises for a short or odd frame.
    void displayMsg(const QByteArray& RxMsg);
    // Answers the radio's status after reset: 80 04 BF 02 01.
    void IKEDeviceStatusReadyAfterReset();
    void loadLngResource(const QString& Lng) override;
    void ResizeTextDependentControls();

    // The user's actions, as the controls trigger them.
    void Cmd_Button_MouseDown(int index);
    void Cmd_Button_Click(int index);
    void Tmr_Timer(int index);
    // Enter in the speed box: validate, then send the speed.
    void txtSpeed_Enter();
    void txtSpeed_Validate();

    std::array<EmuButton*, kButtons> Cmd_Button{};
    std::array<QRadioButton*, 2> Opt{};
    QLabel* Lbl_Type = nullptr;
    QLineEdit* txtSpeed = nullptr;
    QLabel* lblSpeed = nullptr;
    QLabel* lblKmph = nullptr;
    QGroupBox* Frm_ControlPanel = nullptr;
    QLineEdit* Display = nullptr;
    QLabel* DisplayAS = nullptr;
    QLabel* DisplayMem = nullptr;
    QLabel* DisplayTP = nullptr;
    QGroupBox* Frm_Handlebar = nullptr;
    QLabel* Lbl_Volume = nullptr;
    QLabel* Lbl_Seek = nullptr;
    QLabel* Lbl_TPMute = nullptr;
    std::array<ClassicTimer*, 2> Tmr{};  // 0 status and speed every 10 s, 1 long press

protected:
    void unloading() override;

private:
    friend class OneInstanceWindow<K1200Window, QWidget>;
    K1200Window(QWidget* owner, BusRequester& link);

    void SetRadioPower(bool on);
    void SetDisplayBacklight(bool on);
    void ClearDisplay();
    void SendSpeedMsg();
    // True when the frame went out (false: the bus stayed busy).
    bool send(const QByteArray& frame);
    quint8 buttonSender() const;
    void layOut();
    void setOpen(bool open);

    BusRequester& link_;
    QSizeF layoutSize_{4000, 6000};  // twips, before the captions widen it
    int heldButton_ = 0;  // Tmr(1)'s tag
    bool open_ = false;
    FrameRegistration displayTexts_, radioStatus_;
};

}  // namespace qm
