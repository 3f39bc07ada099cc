#pragma once
// The DSP window: reads the DSP amplifier's identity and, for the first generation, its coding (VIN, chassis,
// controller, rear MID and two acoustic parameters) and shows it. It writes nothing. One top-level window.
#include "coding/dsp/DspDecode.h"
#include "frame/widgets/ControlStateOf.h"
#include "frame/core/Language.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qm {

class BusRequester;

class DspWindow : public OneInstanceWindow<DspWindow, QWidget>, public LanguageAware {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "DSP";
    static constexpr bool kKeepsBounds = true;
    // The window only reads: closing it during a read hides it, the read stops after its request, then it goes.
    static constexpr CloseDuringJob kCloseDuringJob = CloseDuringJob::StopThenClose;

    QGroupBox* Frame1 = nullptr;
    QLabel* Lbl_Ident = nullptr;
    QPlainTextEdit* Txt_ID = nullptr;
    QLabel* Lbl_DSPType = nullptr;
    QPlainTextEdit* txt_DSPtype = nullptr;
    QPushButton* Cmd_Read = nullptr;
    QGroupBox* Frm_Vehicle = nullptr;
    QLabel* Lbl_VIN = nullptr;
    QLineEdit* Txt_VIN = nullptr;
    QLabel* Lbl_Chassis = nullptr;
    QComboBox* Cbo_Chassis = nullptr;
    QGroupBox* Frm_Controller = nullptr;
    QLabel* Lbl_Controller = nullptr;
    QComboBox* Cbo_Controller = nullptr;
    QCheckBox* Chk_RearMID = nullptr;
    QLabel* Lbl_FMID = nullptr;
    QComboBox* Cbo_RMID = nullptr;
    QGroupBox* Frm_Sound = nullptr;
    QLabel* Lbl_Sub = nullptr;
    QComboBox* Cbo_Sub = nullptr;
    QLabel* Lbl_MidFreqBand1 = nullptr;
    QComboBox* Cbo_MidFreqBand1 = nullptr;
    QPushButton* Cmd_Close = nullptr;

    void loadLngResource(const QString& languageCode) override;
    bool isSizable() const override { return false; }

    void Cmd_Read_Click();
    void Cmd_Close_Click();
    // The list that shows a decoded value.
    QComboBox* list(dsp::DspList which) const;

protected:
    // A read locks Read, the fields it fills and Close.
    QList<QWidget*> jobControls() override;

private:
    friend class OneInstanceWindow<DspWindow, QWidget>;
    DspWindow(QWidget* owner, BusRequester& link);
    void buildControls();
    // Every field a read fills, emptied: a read never shows what an earlier one found.
    void clearFields();
    // The lists and the rear-MID box by their key on the amplifier's map.
    ControlWidgets controls() const;

    BusRequester& link_;
};

}  // namespace qm
