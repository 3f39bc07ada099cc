#pragma once
// The navigation coding window: prepares the GT's navigation settings, keeps them across restarts, reads them
// from the car (Read Nav) and writes them back through the coding job (Code Nav). One top-level window. Its bus
// jobs run through the window helper: they lock the three frames, the bus buttons and Close (a coding is never
// left half-written), and the window's rules only ever enable or disable fields, never change their values.
#include "bus/CodingData.h"
#include "bus/Identity.h"
#include "coding/nav/NavCodingBlock.h"
#include "coding/nav/NavLanguageCoding.h"
#include "frame/core/Language.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QWidget>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qm {

class BusRequester;

class NavCodingWindow : public OneInstanceWindow<NavCodingWindow, QWidget>, public LanguageAware {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "NAVE";
    static constexpr bool kKeepsBounds = true;
    static constexpr CloseDuringJob kCloseDuringJob = CloseDuringJob::Refuse;
    static constexpr int kNumberSteps = 14;

    // Frame2: navigation coding.
    QGroupBox* Frame2 = nullptr;
    QLabel* Label16 = nullptr;
    ShownIdentity* Txt_ID = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* Cbo_NavType = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label13 = nullptr;
    QComboBox* Cbo_Region = nullptr;
    QLabel* Label14 = nullptr;
    QFrame* Line2 = nullptr;
    QLabel* lbl_ChassisNbr = nullptr;
    QLineEdit* Txt_ChassisNbr = nullptr;
    QComboBox* Cbo_Series = nullptr;
    QComboBox* Cbo_Model = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* lbl_BMWassist = nullptr;
    QCheckBox* Chk_BMWassist = nullptr;
    QLabel* lbl_AutoEmCall = nullptr;
    QCheckBox* Chk_AutoEmCall = nullptr;
    QLabel* lbl_Default_SMSC_Address = nullptr;
    QLineEdit* Txt_Default_SMSC_Address = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lbl_Def_Destination_Address = nullptr;
    QLineEdit* Txt_Def_Destination_Address = nullptr;
    QLabel* lbl_Hotline = nullptr;
    QLineEdit* Txt_Hotline = nullptr;
    QLabel* Label3 = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* Cbo_Widescreen = nullptr;
    QLabel* lbl_ArrivalTime = nullptr;
    QCheckBox* Chk_ArrivalTime = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lbl_FleetMode = nullptr;
    QCheckBox* Chk_FleetMode = nullptr;
    QLabel* lbl_PositionDisplayOff = nullptr;
    QCheckBox* Chk_PositionDisplayOff = nullptr;
    QPushButton* Cmd_ReadSysParam = nullptr;
    QPushButton* Cmd_QueryVIN = nullptr;
    QPushButton* Cmd_ReadNav = nullptr;
    QPushButton* Cmd_CodeNav = nullptr;
    QPushButton* Cmd_ResetAdaptiveValues = nullptr;  // hidden
    QPushButton* Cmd_Diagnostics = nullptr;          // hidden

    // Frame1: language coding.
    QGroupBox* Frame1 = nullptr;
    std::array<QLabel*, 3> Lbl_Lang{};
    std::array<QComboBox*, 3> Cbo_Lang{};
    std::array<QComboBox*, 3> Cbo_Gndr{};
    QLabel* Label9 = nullptr;
    QPushButton* Cmd_ReadLang = nullptr;
    QPushButton* Cmd_CodeLang = nullptr;

    // Frame3: output mode and default coding.
    QGroupBox* Frame3 = nullptr;
    std::array<QRadioButton*, 2> Opt_Output{};
    QLabel* Label5 = nullptr;
    QPushButton* Cmd_CheckScreenCoding = nullptr;
    QPushButton* Cmd_CodeOutputMode = nullptr;
    QPushButton* Cmd_Reset = nullptr;

    QPushButton* Cmd_Close = nullptr;

    void loadLngResource(const QString& languageCode) override;
    bool isSizable() const override { return false; }

    // Selects the nav type and applies its rules, even when the position does not change.
    void setNavType(int position);
    // The nav type rules for the selected position: which fields and commands can be used. They enable and
    // disable; no value changes.
    void Cbo_NavType_Click();

    void LoadNavSettings(const QString& section);
    void SaveNavSettings(const QString& section);

    void Cmd_ReadNav_Click();
    void Cmd_CodeNav_Click();
    void Cmd_Close_Click();

    // Language coding.
    void Cmd_ReadLang_Click();
    void Cmd_CodeLang_Click();
    // The warning before a language or default coding; Cancel raises the user's cancel (18).
    void ShowLanguageCodingWarning(const QString& Title);
    // The positions of the language and gender lists of the three slots.
    nav::LanguageChoices languageChoices() const;
    // The slot bytes in the slots' lists; a list that cannot show its part of a byte is left without a selection.
    void showLanguageSlots(const nav::LanguageSlots& slotBytes);

    // Output mode and default coding.
    void Cmd_CheckScreenCoding_Click();
    void Cmd_CodeOutputMode_Click();
    void Cmd_Reset_Click();

    // System parameters, VIN and adaptive values.
    void Cmd_ReadSysParam_Click();
    void Cmd_QueryVIN_Click();
    void Cmd_ResetAdaptiveValues_Click();
    // Waits up to `waitTime` seconds for the command text `cmd`, then sends `answer` (when not empty): 0 when the
    // text was matched, 1 when the time ran out.
    qint16 AnswerCommand(const QString& cmd, const QByteArray& answer, qint16 waitTime);

    // The coding fields as the codec takes them, and back.
    nav::NavCodingFields codingFields() const;
    void showCodingFields(const nav::NavCodingFields& fields, int ci);

protected:
    // Every job locks the three frames (the fields it reads or writes), the bus buttons and Close.
    QList<QWidget*> jobControls() override;
    // The output-mode commands follow the nav type again.
    void jobEnded() override;
    void unloading() override;

private:
    friend class OneInstanceWindow<NavCodingWindow, QWidget>;
    NavCodingWindow(QWidget* owner, BusRequester& link);

    // The navigation coding as last shown from a GT (read, or written and verified): the fields, the bytes they
    // show, and that GT.
    struct NavShown {
        nav::NavCodingFields fields;
        QByteArray block;
        std::array<QByteArray, 3> numbers;
        QString partNumber;
        int ci = 0;
        int navType = 0;
    };

    void buildControls();
    void fillLists();
    // The enabled state the nav type rules give the output-mode controls.
    void applyOutputModeRule();
    // The enabled states for a GT of nav type `navType` and coding index `ci`: the nav type rules, then the
    // fields its coding index holds, then the numbers where it has them.
    void showGtKind(int navType, int ci, bool numbers);
    // Enables the navigation fields a GT of coding index `ci` holds, disables the others.
    void applyCiStates(int ci);
    // The control that shows a field.
    QWidget* fieldControl(nav::NavField field) const;
    // Refuses the coding (refuseCoding), naming the first field of `checked` that cannot be coded.
    void refuseUncodableField(const std::function<bool(nav::NavField)>& checked);
    // The slot bytes to write; a slot of the user's that cannot be coded refuses the coding (refuseCoding).
    nav::LanguageSlots checkedLanguageSlots(const QString& title);
    // The GT's blocks for Code Nav, from the blocks just read and the fields; a field of the user's that cannot be
    // coded refuses the coding (refuseCoding).
    CodingBlocks navBlocksToWrite(const DeviceIdentity& identity, const CodingBlocks& fresh);
    // The fields show what a Code Nav wrote and verified; `keepKind`: into the GT last read, which gave no identity.
    void rememberNavWritten(const DeviceIdentity& identity, const CodingBlocks& written, bool keepKind);
    // The default language coding, and the screen mode for a mode letter ("M", "C"); ends in its own boxes.
    void CodeOutputModeAndDefaults(const QString& modeLetter, const QString& title, WindowJob& windowJob);
    // A screen-mode text as the GT gives it; a reply that is no screen-mode text (the reply to another request)
    // gives an empty one.
    QString readScreenMode();

    BusRequester& link_;
    std::optional<NavShown> navShown_;
    // A Read Nav started and did not finish: the fields may show neither the GT's coding nor the user's, so Code
    // Nav writes nothing until a Read Nav has finished.
    bool navReadUnfinished_ = false;
    std::optional<nav::LanguageShown> languagesShown_;
};

}  // namespace qm
