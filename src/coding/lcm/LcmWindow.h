#pragma once
// The light-module coding window: reads the module's identity and coding blocks (Read), shows them on four tabs
// through the family's coding map, and writes what the user changed back through the coding job (Code). One
// top-level window.
#include "bus/Identity.h"
#include "coding/lcm/CodingMapEngine.h"
#include "coding/lcm/LcmBlocks.h"
#include "frame/widgets/ControlStateOf.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QSet>
#include <QWidget>

#include <array>
#include <map>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;

namespace qm {

class BusRequester;

namespace lcm {
// The tab selected when the window was last closed in this run; 0 before the first close (tab 1).
inline int LastLcmTab = 0;
}  // namespace lcm

class LcmWindow : public OneInstanceWindow<LcmWindow, QWidget>, public LanguageAware {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "LCM";
    static constexpr bool kKeepsBounds = true;
    // A coding is never left half-written: the window stays open while Read or Code runs.
    static constexpr CloseDuringJob kCloseDuringJob = CloseDuringJob::Refuse;

    QGroupBox* Frame1 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Txt_ID = nullptr;
    QLabel* Lbl_LCM_Type = nullptr;
    QLineEdit* txt_LCMtype = nullptr;
    QPushButton* Cmd_Read = nullptr;
    QPushButton* Cmd_Code = nullptr;
    QPushButton* Cmd_Close = nullptr;
    QTabBar* TabStrip1 = nullptr;

    // Lamp Monitoring tab.
    QLabel* txt_ColdMon = nullptr;
    QLabel* txt_WarmMon = nullptr;
    QLabel* txt_CC = nullptr;
    std::array<QLabel*, lcm::kLampRows> txt_lamp{};
    std::array<QCheckBox*, lcm::kLampRows> chk_Cold{};
    std::array<QCheckBox*, lcm::kLampRows> chk_Warm{};
    std::array<QCheckBox*, lcm::kLampRows> chk_CC{};
    std::array<QLabel*, lcm::kLampRows> txt_Note{};
    QLabel* txt_CCtip = nullptr;

    // DRL tab.
    QCheckBox* Chk_TAGFAHRLICHT_ECE = nullptr;
    QCheckBox* Chk_TAGFAHRLICHT_DAN = nullptr;
    QCheckBox* Chk_AL_ALS_DRL = nullptr;
    QCheckBox* Chk_DRL_Blinkers = nullptr;
    QCheckBox* Chk_GED_FL_ALS_DRL = nullptr;
    QLineEdit* Txt_FLdimmingValue = nullptr;
    QLabel* txt_DRL_HBbrightness = nullptr;
    QCheckBox* Chk_DRL_ABSCHALTUNG = nullptr;
    QComboBox* cbo_DRL_FL_dimming = nullptr;
    QLabel* txt_DRL_FL_dimming = nullptr;

    // Follow Me Home tab.
    QLabel* txt_FMHtime = nullptr;
    QComboBox* cbo_FMHtime = nullptr;
    std::array<QLabel*, lcm::kFmhRows> txt_FMH{};
    std::array<QCheckBox*, lcm::kFmhRows> chk_FMH{};

    // General tab.
    QLabel* txt_WarnBlinker = nullptr;
    QComboBox* cbo_WarnBlinker = nullptr;
    QCheckBox* Chk_FL_UND_NSW_NICHT_GLEICHZ = nullptr;

    // The Tags: the variant tag, the coding index text the blinker list is built for, "1" while the LSZ2
    // dimming list is offered.
    QString lcmTypeTag;
    QString warnBlinkerTag;
    QString dimmingTag;

    // Simulation mode's answers; tests put in other modules.
    lcm::LcmCannedReplies canned = lcm::defaultCannedReplies();

    void loadLngResource(const QString& languageCode) override;
    bool isSizable() const override { return false; }

    void loadWarnBlinkerComboBoxOptions();
    void loadLSZ2dimmedHighbeamComboBoxOptions();
    void loadLSZ2fmhComboBoxOptions();
    void clearDRLsettings();
    void disableAllControls();
    void TabStrip1_Click();

    // Shows the blocks through the family map of the coding index.
    void DisplayLCMdata(const QString& LCMtype, int CodingIndex, const CodingBlocks& CodingData);

    void Cmd_Read_Click();
    void Cmd_Code_Click();
    void Cmd_Close_Click();

    // The coding controls as the map engine reads them, and back.
    lcm::LcmPanel panel() const;
    void applyPanel(const lcm::LcmPanel& panel);
    QWidget* control(lcm::ControlKey key) const;

protected:
    // Read and Code lock the frame (both buttons, the tabs and every coding control) and Close.
    QList<QWidget*> jobControls() override;
    void unloading() override;

private:
    friend class OneInstanceWindow<LcmWindow, QWidget>;
    LcmWindow(QWidget* owner, BusRequester& link);

    void buildControls();
    void readModule(WindowJob& job);
    void codeModule(WindowJob& job);
    void markTouched(const QWidget* w) { touched_.insert(w); }
    // Refuses Code, with a box, when a changed value cannot be written.
    void checkCodingFields(const lcm::LcmPanel& snapshot);
    // The module coded must be the one read: outside simulation a changed part number or coding index refuses.
    void checkSameModule(const DeviceIdentity& identity) const;

    BusRequester& link_;
    ControlWidgets controls_;
    QSet<const QWidget*> touched_;
    struct ReadModule {
        QString partNumber;
        int codingIndex = 0;
    };
    std::optional<ReadModule> lastRead_;
};

}  // namespace qm
