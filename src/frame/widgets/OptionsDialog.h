#pragma once
// The Options dialog: reply time-out and retries, live-data limit, language, update interval and beta releases,
// the recent-files list and expert mode. A language picked in the list shows at once in every open window; OK
// stores the nine settings, applies expert mode and trims the recent-files menu; Cancel, Esc and the close box
// put the windows back into the language in use and store nothing.
#include "frame/core/Language.h"
#include "frame/widgets/LanguageAware.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace qm {

class OptionsDialog : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    // Loads the dialog: font and bounds, lists, stored settings, texts. An error of the load is shown in the
    // common error box and the dialog keeps what was set up before it.
    explicit OptionsDialog(QWidget* owner = nullptr);

    QGroupBox* frmIbusSettings = nullptr;
    QLabel* lblTimeout = nullptr;
    QLineEdit* Txt_Timeout = nullptr;
    QLabel* lblTxRetries = nullptr;
    QComboBox* Cbo_Retries = nullptr;
    QLabel* lbl_LimitLiveData = nullptr;
    QLineEdit* Txt_LiveDataLimit = nullptr;

    QGroupBox* frmLngSettings = nullptr;
    QLabel* lblLanguage = nullptr;
    QComboBox* Cbo_Language = nullptr;
    QLabel* lblLngTip = nullptr;

    QGroupBox* frmUpdates = nullptr;
    QLabel* lblCheckForUpdates = nullptr;
    QLineEdit* Txt_UpdateInterval = nullptr;
    QCheckBox* Chk_UseBeta = nullptr;

    QGroupBox* frmGeneral = nullptr;
    QCheckBox* Chk_MRU = nullptr;
    QLineEdit* txt_MRUentries = nullptr;
    QScrollBar* vscrl_MRU = nullptr;  // value v stands for 9 - v entries
    QLabel* lbl_entries = nullptr;
    QCheckBox* Chk_ExpertMode = nullptr;

    QPushButton* Cmd_OK = nullptr;
    QPushButton* Cmd_Cancel = nullptr;

    void loadLngResource(const QString& languageCode) override;
    void Form_Resize() override;
    bool isSizable() const override { return false; }

    // The code of the language entry shown in Cbo_Language: the text inside its last parentheses.
    QString ExtractLngFromCboLanguageSelection() const;
    // The settings OK stores, in the order it stores them; the live-data limit and the recent-files count are
    // brought into their ranges first.
    QList<std::pair<QString, QString>> settingsToStore() const;
    // The last positive count the recent-files box held.
    int rememberedMRUCount() const { return rememberedMRUCount_; }

    // What the controls do when the user uses them; the controls' signals call these.
    void Cbo_Language_Click();
    void Cmd_OK_Click();
    void Cmd_Cancel_Click();
    void Chk_UseBeta_Click();
    void Chk_MRU_Click();
    void txt_MRUentries_Change();
    void txt_MRUentries_KeyPress(const QKeyEvent& key);
    void vscrl_MRU_Change();
    void Txt_Timeout_LostFocus();

    // Esc and the close box end here: they cancel.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void Form_Load();
    void fillLanguageList();
    void readSettings();
    void selectCurrentLanguage();
    // The code of the chosen entry, or the language in use when no entry is chosen.
    QString chosenLanguage() const;
    void saveSettings();
    void showMRUCount(int count);
    void setMRUCheck(bool checked);
    void focusIfShown(QWidget* control);
    void unload(int result);

    bool FormLoaded = false;
    bool IsResizing = false;
    bool IsUpdatingMRUCheck = false;
    bool unloaded_ = false;
    bool useBetaReleaseAtLoad_ = false;
    int rememberedMRUCount_ = 0;
};

// The Tools > Options command: loads the dialog owned by `owner`, gives it the owner's icon and shows it
// modally until OK or Cancel.
void ShowOptionsDialog(QWidget* owner);

}  // namespace qm
