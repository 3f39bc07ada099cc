#pragma once
// The device picker: a small modal dialog in which the user chooses one bus address, or all devices when the
// caller allows it. The caller writes the options (devselect bits, frame/widgets/WindowHost.h) into the window's
// Tag ("1": offer all devices; "2": the choice erases fault codes, and the caption and OK say so), runs it modally
// and reads the result back from the Tag: empty when cancelled, "All", or the chosen address as a decimal number
// text ("59" for 0x3B). The list holds every address but the tester and the two broadcasts.
#include "frame/core/Language.h"
#include "frame/widgets/LanguageAware.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qm {

class DeviceSelect : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    // Loads the window hidden: font, saved position, texts, the list and the last choice, then the layout.
    explicit DeviceSelect(QWidget* owner = nullptr);
    ~DeviceSelect() override;

    // The addresses the list never offers: the tester and the broadcasts.
    static bool isOffered(int address) { return address != 0x3F && address != 0xBF && address != 0xFF; }
    static constexpr int kMaxPadBlanks = 10;
    static constexpr int kNameGapBlanks = 6;

    QLabel* Lbl_Instructions = nullptr;
    QLabel* Lbl_Device = nullptr;
    QComboBox* Cbo_Device = nullptr;
    QCheckBox* chk_AllDevices = nullptr;
    QPushButton* Cmd_OK = nullptr;
    QPushButton* Cmd_Cancel = nullptr;

    // The options in, the result out.
    QString tag() const;
    void setTag(const QString& tag);

    // Texts and the device list in that language; the selected position is kept.
    void loadLngResource(const QString& languageCode) override;
    bool isSizable() const override { return false; }

    // The Tag decides whether the all-devices box is offered and whether the texts name the erasing; runs each
    // time the window is shown.
    void Form_Activate();
    void chk_AllDevices_Click();
    void Cmd_OK_Click();
    void Cmd_Cancel_Click();
    // Esc and the title bar's close button cancel.
    void reject() override;

    // The list entry of an address: the short name padded to the widest one, six blanks and the long name, or
    // "[" + unknown label + "]   Address 0x" + two hex digits for an address the device table does not know.
    QString deviceEntry(int address) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void initialFormSizing();
    void loadDeviceSelection();
    void saveDeviceSelection();
    // The result of OK for the list's current text.
    QString chosenAddress() const;

    bool erasing_ = false;  // OK erases the chosen module's fault codes
    double space_ = 0;   // width of one blank in the window's font
    double widest_ = 0;  // widest short name of the standard table in the window's font
};

// How getDevice runs the picker modally (exec until OK or Cancel hides it). Tests install their own to act
// as the user; nullptr puts exec back. Returns the previous one.
using DeviceSelectRunner = std::function<void(DeviceSelect&)>;
DeviceSelectRunner setDeviceSelectRunner(DeviceSelectRunner runner);
void runDeviceSelectModal(DeviceSelect& picker);

}  // namespace qm
