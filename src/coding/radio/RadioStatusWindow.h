#pragma once
// The radio status window: polls the radio's I/O status while it is open and shows power, telephone mute, speed,
// the speed-dependent volume, field strength and RDS quality. A poll is no job: it holds the bus for one request
// at a time and yields to the windows' jobs (it ends its run while one runs or waits for the bus).
#include "bus/Identity.h"
#include "coding/radio/RadioStatusDecode.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QWidget>

#include <array>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qm {

class BusRequester;
class ClassicTimer;
class LedWidget;

class RadioStatusWindow : public OneInstanceWindow<RadioStatusWindow, QWidget>, public LanguageAware {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "RadioStatus";
    static constexpr bool kKeepsBounds = false;

    QGroupBox* FrmID = nullptr;
    QLabel* lbl_ID = nullptr;
    QPlainTextEdit* txt_ID = nullptr;
    QLabel* lbl_SN = nullptr;
    QLineEdit* txt_SN = nullptr;
    QLabel* Lbl_RAD_Type = nullptr;
    QLineEdit* txt_RADtype = nullptr;
    QGroupBox* Frm_Data = nullptr;
    QLabel* lbl_Pwr = nullptr;
    QLabel* lbl_TelMute = nullptr;
    std::array<LedWidget*, 2> shp_LED{};
    QLabel* lbl_Spd = nullptr;
    QLineEdit* txt_Spd = nullptr;
    std::array<QLabel*, 3> lbl_pbar{};
    std::array<QProgressBar*, 3> pbar_sig{};
    std::array<QLabel*, 3> lbl_SigMin{};
    std::array<QLabel*, 3> lbl_SigMax{};
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* Cmd_Close = nullptr;
    ClassicTimer* Tmr_Radio_Poll = nullptr;

    void loadLngResource(const QString& languageCode) override;
    void Form_Resize() override;
    bool isSizable() const override { return true; }

    void Tmr_Radio_Poll_Timer();
    void clearRadioStatusDisplay();
    void decodeAndDisplayRadioRadioStatusData(const QByteArray& reply);
    void setLEDstate(int led, bool isOn);
    bool radioContact() const { return RadioContact; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    // Closing stops the poll: no further turn starts, and a turn under way ends after its request.
    void closedDuringJob() override { stopPolling(); }
    void unloading() override { stopPolling(); }

private:
    friend class OneInstanceWindow<RadioStatusWindow, QWidget>;
    RadioStatusWindow(QWidget* owner, BusRequester& link);
    // None when the poll yielded the bus to a window's job before it had both answers.
    std::optional<DeviceIdentity> getAndDisplayIDandSN(const QString& identityReply, const QString& serialReply);
    // One request of the poll in a bus turn of its own; none (the poll yields) while a window's job runs or
    // waits for the bus.
    template <class Ask>
    auto inTurn(Ask&& ask) -> std::optional<decltype(ask())>;
    void setProgBarToolTipText();
    void restartTimer();
    void stopPolling();
    void pollTurn();

    BusRequester& link_;
    bool FormUnloading = false;
    bool RadioContact = false;
};

}  // namespace qm
