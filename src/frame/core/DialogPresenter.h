#pragma once
// Every message box and common dialog of the program goes through this one interface. The program installs
// the Qt implementation at start (frame/widgets/QtDialogs.h); tests install a recorder that answers as the test says.
// The interface needs no widgets: an owner window is only passed through to the implementation, so bus/ and
// link/ can show boxes without linking Qt Widgets.
#include <QString>
#include <QStringList>

class QFont;
class QWidget;

namespace qm {

// Message-box style: buttons + icon + default button, as the classic flags combine them.
namespace box {
constexpr int OkOnly = 0;
constexpr int OkCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int DefaultButton2 = 256;
constexpr int DefaultButton3 = 512;

constexpr int buttonsOf(int style) { return style & 0x0F; }
constexpr int iconOf(int style) { return style & 0xF0; }
constexpr int defaultButtonOf(int style) { return (style & 0xF00) >> 8; }  // 0 first, 1 second, 2 third
}  // namespace box

// The button pressed.
enum BoxResult : int { ResultOk = 1, ResultCancel = 2, ResultAbort = 3, ResultRetry = 4, ResultIgnore = 5,
                       ResultYes = 6, ResultNo = 7, ResultTimedOut = -1 };

struct FileDialogRequest {
    QString title;
    QString folder;       // start folder
    QString fileName;     // proposed name
    QStringList filters;  // "Log files (*.log)", ...
    int filterIndex = 0;  // the filter selected at first, from 0
    bool askOverwrite = true;  // the save dialog asks before a chosen file is written over
};

struct FileDialogResult {
    QString path;          // empty: the user cancelled
    int filterIndex = -1;  // the filter the user left the dialog with, from 0
};

class DialogPresenter {
public:
    virtual ~DialogPresenter() = default;
    // A modal message box; returns the button pressed.
    virtual BoxResult message(QWidget* owner, const QString& text, int style, const QString& title) = 0;
    // A modal message box that closes itself after `seconds` (0: it stays until closed); ResultTimedOut when it
    // closed itself.
    virtual BoxResult timedMessage(QWidget* owner, const QString& text, int style, const QString& title,
                                   int seconds) = 0;
    // A box about a condition that can pass while it is up (no serial device): shown without waiting, so the
    // program goes on beneath it and can take it down with closeNotice once the condition has passed; the user may
    // close it before. `key` names the condition: a notice of the same key still up is replaced.
    virtual void showNotice(QWidget* owner, const QString& key, const QString& text, int style,
                            const QString& title) = 0;
    // Takes the notice of `key` down if it is still up.
    virtual void closeNotice(const QString& key) = 0;
    // File dialogs. The open dialog takes only existing files; the save dialog asks before overwriting one.
    virtual FileDialogResult openFileName(QWidget* owner, const FileDialogRequest& request) = 0;
    virtual FileDialogResult saveFileName(QWidget* owner, const FileDialogRequest& request) = 0;
    // Font dialog; false when cancelled.
    virtual bool chooseFont(QWidget* owner, QFont& font, const QString& title) = 0;
    // The input box: a prompt, a title and the answer offered. The text the user confirmed (which may be empty),
    // or an empty text on Cancel.
    virtual QString inputText(QWidget* owner, const QString& prompt, const QString& title,
                              const QString& defaultText) = 0;

    // The program is closing and waits for no one (a stop signal): what this presenter has up goes as Escape
    // takes it down, and from now on dialogs() answers in its place: every box at once, unseen, as Escape would
    // (escapeAnswer), its text logged; a file or font dialog as cancelled, an input box as Cancel.
    void closeForExit();
    bool closedForExit() const { return closedForExit_; }

protected:
    // Every box, dialog and notice up now goes, as Escape (or a Cancel) takes it down, and so does one that opens
    // from now on. A presenter that answers at once has nothing up.
    virtual void dismissForExit() = 0;

private:
    bool closedForExit_ = false;
};

// The button Escape presses in a box of `style`: Cancel where the box has one, else its only button, else No
// (Yes, No), else Abort (Abort, Retry, Ignore).
BoxResult escapeAnswer(int style);

// The presenter in use: the one installed last, else the base presenter; once that one is closed for the exit,
// what answers in its place (see DialogPresenter::closeForExit). Asking before either is installed is a programming
// error and stops the program with a message saying so.
DialogPresenter& dialogs();
// True once the presenter in use has been closed for the exit (dialogs() then answers in its place): a caller whose
// question has no harmless Escape answer does the safe thing without asking.
bool dialogsClosedForExit();
// Installs a presenter (nullptr restores the base one); returns the previous one.
DialogPresenter* setDialogPresenter(DialogPresenter* presenter);
// The presenter used when none is installed: the Qt one, set at start.
void setBaseDialogPresenter(DialogPresenter* presenter);

}  // namespace qm
