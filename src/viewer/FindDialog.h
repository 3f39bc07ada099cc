#pragma once
// The Find dialog of Edit > Find: a modeless window with the text to find, match case and the direction. Each
// press of Find Next asks the main window to search the active viewer from where it stands; the dialog keeps no
// search of its own and lays itself out from the measured widths of its texts, so every language fits.
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qm {

// The last search: the text, whether case counted, whether it went upwards.
struct LastSearch {
    QString text;
    bool matchCase = false;
    bool reverse = false;
};

// The dialog's layout in twips, worked out from the widths its texts need and the heights of its controls.
struct FindDialogMeasures {
    int labelText = 0, matchCaseText = 0, upText = 0, downText = 0, findNextText = 0, cancelText = 0;
    int textBoxHeight = 0, optionHeight = 0, checkBoxHeight = 0, buttonHeight = 0, labelHeight = 0;
    int findNextWidth = 0;  // Find Next's width before this layout
};
struct TwipsRect {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    bool operator==(const TwipsRect&) const = default;
};
struct FindDialogLayout {
    int width = 0, height = 0;
    TwipsRect label, textBox, matchCase, frame, up, down, findNext, cancel;  // up and down within the frame
};
FindDialogLayout layoutFindDialog(const FindDialogMeasures& m);

class FindDialog : public OneInstanceWindow<FindDialog, QDialog>, public LanguageAware {
public:
    static constexpr const char* kWindowName = "Find_form";
    static constexpr bool kKeepsBounds = false;
    using FindNextCall = std::function<void(const QString& StringToFind, bool MatchCase, bool SearchDirectionReverse)>;

    // Loads the dialog with the last search (on first use) and shows it modeless; Find Next calls `findNext`.
    static FindDialog* open(const LastSearch& last, FindNextCall findNext);

    QLabel* Lbl_FindWhat = nullptr;
    QLineEdit* Txt_StringToFind = nullptr;
    QCheckBox* Chk_MatchCase = nullptr;
    QGroupBox* frm_Direction = nullptr;
    std::array<QRadioButton*, 2> Opt_SearchDirection{};  // 0 up, 1 down
    QPushButton* Cmd_FindNext = nullptr;
    QPushButton* Cmd_Cancel = nullptr;
    QLabel* Lbl_Hidden = nullptr;

    void loadLngResource(const QString& languageCode) override;
    void Form_Resize() override;
    void Cmd_FindNext_Click();
    // The width in twips the text needs in this dialog's font.
    int getTextWidth(const QString& text) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    friend class OneInstanceWindow<FindDialog, QDialog>;
    FindDialog(QWidget* owner, const LastSearch& last, FindNextCall findNext);

    FindNextCall findNext_;
    bool loading_ = false;
    bool layingOut_ = false;
    int findNextWidth_ = 1200;  // twips, as designed until the first layout
};

}  // namespace qm
