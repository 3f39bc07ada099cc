#pragma once
// The message editor: the user types one or more bus messages, separated by commas, and decodes them into the
// bus log and the live view or transmits them. Five function buttons keep named message lists; the Program
// button names them and sets their lists. Two optional buttons send raw strings kept in the settings.
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QDialog>
#include <QStringList>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class MsgEditorWindow : public OneInstanceWindow<MsgEditorWindow, QDialog>, public LanguageAware {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "MsgEditer";
    // The load reads only the position and size (never the window state); the unload saves them.
    static constexpr bool kKeepsBounds = false;
    static constexpr int kFunctionButtons = 5;

    QGroupBox* Frame1 = nullptr;
    QLabel* Lbl_IbusMsg = nullptr;
    QLineEdit* Txt_IbusMsg = nullptr;
    QLabel* Lbl_HelpText = nullptr;
    QPushButton* Cmd_DecodeMsg = nullptr;
    QPushButton* Cmd_TransmitMsg = nullptr;
    QPushButton* Cmd_Clear = nullptr;
    QPushButton* Cmd_Paste = nullptr;
    std::array<QPushButton*, kFunctionButtons + 1> CmdFn{};  // 0 Program, 1 to 5 the function buttons
    QPushButton* Cmd_Close = nullptr;
    QPushButton* Cmd_Start = nullptr;
    QPushButton* Cmd_Stop = nullptr;
    QLabel* Lbl_WidthTester = nullptr;

    // Prepares and shows (`ShowOnly`) or transmits every entry of the list, in order; a refused entry shows its
    // warning and the rest still go.
    void sendMsgs(const QString& UserMsgs, bool ShowOnly);
    // One entry: the checked frame, or empty after a pause, for a blank entry or after the warning box. A pause
    // that the window's close or the program's cuts short raises the user's cancel (18): the list goes no further.
    QByteArray prepareMsg(const QString& UserMsg);
    // The click of function button 1 to 5 (transmits its list) or of the Program button (0).
    void CmdFn_Click(int Index);

    void loadLngResource(const QString& languageCode) override;
    void Form_Resize() override;

    // Click handlers, errors ending in the common error box.
    void Cmd_DecodeMsg_Click();
    void Cmd_TransmitMsg_Click();
    void Cmd_Clear_Click();
    void Cmd_Paste_Click();
    void Cmd_Start_Click();
    void Cmd_Stop_Click();
    void Cmd_Close_Click();
    void clickFunctionButton(int Index);

    // The message list of function button 1 to 5.
    QString functionButtonList(int Index) const;
    // The help text as its lines joined by CR LF, the examples in the form of the bus protocol.
    QString helpText() const { return helpText_; }
    // The smallest inner size the layout allows.
    QSize minimumEditorSize() const { return minimumSize(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;
    void unloading() override;

private:
    friend class OneInstanceWindow<MsgEditorWindow, QDialog>;
    MsgEditorWindow(QWidget* owner, BusRequester& link);

    void programFunctionButton();
    void sendRawString(const QString& settingKey);
    void restoreBounds();
    int sideButtonWidth() const;  // twips
    void layOut();
    void enforceMinimumSize();
    void followEditing();
    void updateSendButtons();

    BusRequester& link_;
    std::array<QString, kFunctionButtons + 1> lists_;
    QString helpText_;
    bool layingOut_ = false;
};

}  // namespace qm
