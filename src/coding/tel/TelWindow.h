#pragma once
// The telephone window: reads the identity of the car's telephone unit and tells its type, then reads and codes
// the hands-free unit (ULF) or the telematics unit (TCU). One top-level window.
#include "coding/tel/TcuCodec.h"
#include "coding/tel/UlfCodec.h"
#include "frame/widgets/ControlStateOf.h"
#include "frame/core/Language.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QWidget>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class BusRequester;
struct CodingEnd;
struct CodingJobPlan;
class QmError;

class TelWindow : public OneInstanceWindow<TelWindow, QWidget>, public LanguageAware {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "TEL";
    static constexpr bool kKeepsBounds = true;
    // A coding is never left half-written: the window stays open while any of its jobs runs.
    static constexpr CloseDuringJob kCloseDuringJob = CloseDuringJob::Refuse;

    QGroupBox* Frame1 = nullptr;
    QLabel* Lbl_Ident = nullptr;
    QLineEdit* Txt_ID = nullptr;
    QPushButton* Cmd_ReadID = nullptr;
    QLabel* Lbl_TelType = nullptr;
    QComboBox* Cbo_TelType = nullptr;

    QGroupBox* Frm_BT = nullptr;
    QCheckBox* Chk_BT = nullptr;
    QLabel* Lbl_VIN = nullptr;
    QLineEdit* Txt_VIN = nullptr;
    QLabel* Lbl_MAC = nullptr;
    QLineEdit* Txt_MAC = nullptr;
    QLabel* Lbl_Name = nullptr;
    QLineEdit* Txt_Name = nullptr;
    QLabel* Lbl_Passkey = nullptr;
    QLineEdit* Txt_Passkey = nullptr;
    QPushButton* Cmd_SetStdName = nullptr;
    QPushButton* Cmd_Pairing = nullptr;

    QGroupBox* Frm_Assist = nullptr;
    QLabel* Lbl_Trackwidth = nullptr;
    QLineEdit* Txt_Trackwidth = nullptr;
    QLabel* Lbl_Wheelbase = nullptr;
    QLineEdit* Txt_Wheelbase = nullptr;
    QLabel* Lbl_WheelCirc = nullptr;
    QLineEdit* Txt_WheelCirc = nullptr;
    std::array<QLabel*, 3> Lbl_mm{};
    QLabel* Lbl_DriveWheels = nullptr;
    QComboBox* Cbo_DriveWheels = nullptr;
    QLabel* Lbl_EmergNbr = nullptr;
    QLineEdit* Txt_EmergNbr = nullptr;
    QLabel* Lbl_IMEI_ESN = nullptr;
    QLineEdit* Txt_IMEI_ESN = nullptr;

    QGroupBox* Frm_VR = nullptr;
    QCheckBox* Chk_VR = nullptr;
    QLabel* Lbl_VRlng = nullptr;
    QComboBox* Cbo_VRlng = nullptr;

    QGroupBox* Frm_SDV = nullptr;
    QLabel* Lbl_DSP_Profile = nullptr;
    QComboBox* Cbo_DSP_Profile = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* Cbo_SDVsteps = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* Cbo_SDVlevels = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label7 = nullptr;
    QComboBox* Cbo_SDVhysterisis = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Cmd_SDVdefault = nullptr;
    QLabel* Lbl_SDVhint = nullptr;

    QPushButton* Cmd_ReadTel = nullptr;
    QPushButton* Cmd_CodeTel = nullptr;
    QPushButton* Cmd_Close = nullptr;

    void loadLngResource(const QString& languageCode) override;
    bool isSizable() const override { return false; }

    // The unit type as the program sets it (Read ID): selects the position and applies the type's rules.
    void setTelType(int position);
    // The rules of the selected unit type: fields emptied, captions, what can be used.
    void Cbo_TelType_Click();
    // The selected unit type (-1: none).
    int telType() const;

    void UpdateVolSteps();
    void Cmd_SDVdefault_Click();
    void Cmd_SetStdName_Click();
    void Cmd_ReadID_Click();
    void Cmd_ReadTel_Click();
    void Cmd_CodeTel_Click();
    void Cmd_Pairing_Click();
    void Cmd_Close_Click();

    // The buttons that start a job, set as the unit type allows: Read for a known type, Pairing for the ULF only.
    void EnableTelButtons(bool enabled);
    // Empties every field but the identity and the unit type.
    void clearAll();
    // 0 when the part number's unit type is the one selected; otherwise -1 after the warning box.
    int CheckTellIsCorrectType(const QString& partNumber);

    // The hands-free unit's runs.
    void read_ULF_AllSettings();
    void Code_ULF_All_Settings();
    // The telematics unit's runs.
    void read_TCU_AllSettings();
    void Code_TCU_All_Settings();

    // The part number of the unit the last successful read run read; empty before one.
    const QString& lastReadPartNumber() const { return lastReadPartNumber_; }

protected:
    // A job locks every control but the identity: the buttons, the type list, the fields and Close.
    QList<QWidget*> jobControls() override;
    // After every job the buttons that start one follow the unit type again.
    void jobEnded() override;

private:
    friend class OneInstanceWindow<TelWindow, QWidget>;
    TelWindow(QWidget* owner, BusRequester& link);

    void buildControls();
    // The volume hint of the three lists' values, in that language.
    void showVolumeHint(const QString& languageCode);
    // Raises the invalid-value error when `list` has no entry at `position` (-1, none, always fits).
    static void checkPosition(const QComboBox* list, int position);
    // The last five VIN characters behind the standard name, asked of the light module.
    QString standardNameNow();
    ulf::UlfFields ulfFields() const;
    // The hands-free unit's controls by their key on its map.
    ControlWidgets ulfControls() const;
    // Raises the invalid-value error, naming the list, when a value of `blocks` left a list of `shown` without
    // selection: the read ends before a field changes.
    static void checkShownLists(const coding::CodingMapTable& map, const CodingBlocks& blocks,
                                const ControlPanel& shown, const ControlWidgets& controls);
    tcu::TcuFields tcuFields() const;
    // A box naming the first TCU field changed since the read that cannot be coded with this coding index, then
    // the user's cancel.
    void checkTcuFields(const tcu::TcuFields& fields, int ci, const QString& title);
    // A VIN the user emptied and a placeholder name the user typed, filled from the light module's VIN.
    void completeTcuFields(tcu::TcuFields& fields, const QString& caption);
    // The coding runs' bodies, run as the window's jobs.
    void codeUlf(WindowJob& job, const QString& caption);
    void codeTcu(WindowJob& job, const QString& caption);
    // One adjustment value's reply, checked: its status tells whether the unit holds the value.
    QByteArray askAdjustmentValue(quint8 id, const QString& cannedReply);
    // Refuses the coding (refuseCoding) with a text naming the field; nothing has been sent.
    [[noreturn]] void refuseField(const QString& fieldCaption, const QString& rule, const QString& title);
    // The mismatch check (its answer raises the user's cancel) and, on a real bus, the unit must be the one last
    // read (else the coding is refused).
    void checkCodedUnit(const QString& partNumber, const QString& title);
    // A field's rule, its number put in.
    static QString fieldRule(int id, int number = 0);
    // The box after a read run of the unit named.
    void showReadDone(const QString& unitName, const QString& caption);
    // The end both coding runs share: their boxes, titled `caption`, name the unit.
    CodingEnd telCodingEnd(WindowJob& job, const QString& unitName, const QString& caption, const QString& handlerName);
    // The unit's plan with what both coding runs add: the unit must give its identity; that identity is shown and
    // must be of the type selected and, on a real bus, the unit last read.
    CodingJobPlan telCodingPlan(CodingJobPlan plan, const QString& caption);
    // Refuses (refuseField) the first field the user changed that the hands-free unit cannot take.
    void checkUlfFields(const ulf::UlfFields& fields, const ControlPanel& controls, const QString& title);

    BusRequester& link_;
    bool preventTelTypeClick_ = false;
    QString lastReadPartNumber_;
    // What the last successful read of the unit type found; a value unchanged since then goes back as read.
    std::optional<ulf::UlfRead> ulfRead_;
    std::optional<tcu::TcuRead> tcuRead_;
};

}  // namespace qm
