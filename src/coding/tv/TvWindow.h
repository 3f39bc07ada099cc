#pragma once
// The TV module coding window: six settings of the module's two coding bytes read, changed and written through
// the coding job, with a warning before TV or teletext is enabled while driving.
#include "coding/tv/TvCoding.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/widgets/ControlStateOf.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class BusRequester;

class TvWindow : public OneInstanceWindow<TvWindow, QDialog>, public LanguageAware {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "TV";
    static constexpr bool kKeepsBounds = true;
    // Closing during a Read or Code hides the window; the job ends (a write is read back) before it goes.
    static constexpr CloseDuringJob kCloseDuringJob = CloseDuringJob::FinishThenClose;

    QGroupBox* Frame1 = nullptr;
    QLabel* Lbl_Ident = nullptr;
    ShownIdentity* Txt_ID = nullptr;
    QCheckBox* Chk_EnableWhenMoving = nullptr;
    QCheckBox* Chk_EnableTeletextWhenMoving = nullptr;
    QCheckBox* Chk_HideWithHandbrake = nullptr;
    QCheckBox* Chk_CountryVersionUSA = nullptr;
    QCheckBox* Chk_TVclock = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* Cbo_BackupCam = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Cmd_Read = nullptr;
    QPushButton* Cmd_Code = nullptr;
    QPushButton* Cmd_Close = nullptr;

    void loadLngResource(const QString& languageCode) override;
    bool isSizable() const override { return false; }

    void Cmd_Read_Click();
    void Cmd_Code_Click();
    // The exclusive rules, run when the user checks the box (never while the boxes are filled).
    void Chk_EnableWhenMoving_Click();
    void Chk_HideWithHandbrake_Click();

    // Shows the two coding bytes of a module of coding index `ci` in the controls.
    void showCodingBytes(int ci, const QByteArray& bytes);

protected:
    // Read and Code lock both buttons and the settings; Close stays, and closes once the job has ended.
    QList<QWidget*> jobControls() override;

private:
    friend class OneInstanceWindow<TvWindow, QDialog>;
    TvWindow(QWidget* owner, BusRequester& link);
    QCheckBox* box(TvSetting s) const;
    // The setting controls by their key on the module's map.
    ControlWidgets controls() const;

    BusRequester& link_;
    bool haveRead_ = false;
    QString readPartNumber_;
};

}  // namespace qm
