#pragma once
// The radio coding window: the radio's identity, type and serial number, and its coding (area, TP volume, GAL,
// REG, PTY, RDS/AF, key memory, CD changer line) read, changed and written through the coding job.
#include "coding/radio/RadBlock.h"
#include "frame/widgets/ControlStateOf.h"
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
struct DeviceIdentity;

class RadWindow : public OneInstanceWindow<RadWindow, QWidget>, public LanguageAware {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "RAD";
    static constexpr bool kKeepsBounds = true;
    // A Read or Code runs to its end with the window open: a coding is never left half-written.
    static constexpr CloseDuringJob kCloseDuringJob = CloseDuringJob::Refuse;

    QGroupBox* Frame1 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Txt_ID = nullptr;
    QLabel* lbl_SN = nullptr;
    QLineEdit* txt_SN = nullptr;
    QLabel* Lbl_RAD_Type = nullptr;
    QLineEdit* txt_RADtype = nullptr;
    QPushButton* Cmd_Read = nullptr;
    QPushButton* Cmd_Code = nullptr;
    QPushButton* Cmd_Close = nullptr;
    // The setting controls by field (RadField order): a list or a check box, and a label for a list.
    std::array<QComboBox*, kRadFieldCount> lists{};
    std::array<QCheckBox*, kRadFieldCount> checks{};
    std::array<QLabel*, kRadFieldCount> labels{};
    QComboBox* list(RadField f) const { return lists[size_t(f)]; }
    QCheckBox* check(RadField f) const { return checks[size_t(f)]; }

    void loadLngResource(const QString& languageCode) override;

    void Cmd_Read_Click();
    void Cmd_Code_Click();
    // Shows a block for the coding index: every field selected as the block holds it, enabled as the table says.
    void DisplayRADdata(int codingIndex, const QByteArray& block);
    // The TP volume list picks its items by digits and signs only; other characters are swallowed, while keys
    // that type nothing (Tab, Enter, Esc, Backspace, the arrows) do their usual work.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // Read and Code lock both buttons, Close and every setting.
    QList<QWidget*> jobControls() override;
    // The coding-index rules again: the fields the last block enables, Code only after a good Read or Code.
    void jobEnded() override;

private:
    friend class OneInstanceWindow<RadWindow, QWidget>;
    RadWindow(QWidget* owner, BusRequester& link);

    DeviceIdentity getAndDisplayIDandSN(const QString& identityReply, const QString& serialReply);
    void showIdentity(const DeviceIdentity& identity, const QString& serialReply);
    // The setting controls by their key on the radio's map.
    ControlWidgets controls() const;
    void applyFieldStates();

    BusRequester& link_;
    std::array<bool, kRadFieldCount> fieldEnabled_{};
    // Set by the job that ends: whether Code may run next, and which button gets the focus.
    bool codeAllowed_ = false;
    bool focusCode_ = false;
    // What the last Read saw: Code refuses a radio with another part number or coding index.
    bool haveRead_ = false;
    QString readPartNumber_;
    QString readCodingIndex_;
};

}  // namespace qm
