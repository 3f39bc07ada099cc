#include "frame/core/DialogPresenter.h"

#include "frame/core/ByteText.h"
#include "frame/core/LogSink.h"

#include <QtGlobal>

namespace qm {

namespace {
// Neither pointer owns its presenter: nothing here deletes one, so it must outlive its use.
DialogPresenter* g_base = nullptr;
DialogPresenter* g_presenter = nullptr;

// Answers for a presenter closed for the exit: nobody is there to answer, so nothing is shown and nothing waits.
class ExitAnswers final : public DialogPresenter {
public:
    BoxResult message(QWidget*, const QString& text, int style, const QString& title) override {
        // The user never sees it: the log keeps what it said.
        WriteLogFile(QStringLiteral("! Not shown, the program is closing: ") + title + QStringLiteral(" - ") +
                     QString(text).replace(kCrLf, QStringLiteral("; ")));
        // Timed boxes come through here as well and get the Escape answer, not ResultTimedOut.
        return escapeAnswer(style);
    }
    BoxResult timedMessage(QWidget* owner, const QString& text, int style, const QString& title, int) override {
        return message(owner, text, style, title);
    }
    // A notice logs itself.
    void showNotice(QWidget*, const QString&, const QString&, int, const QString&) override {}
    void closeNotice(const QString&) override {}
    FileDialogResult openFileName(QWidget*, const FileDialogRequest&) override { return {}; }
    FileDialogResult saveFileName(QWidget*, const FileDialogRequest&) override { return {}; }
    bool chooseFont(QWidget*, QFont&, const QString&) override { return false; }
    QString inputText(QWidget*, const QString&, const QString&, const QString&) override { return {}; }

protected:
    void dismissForExit() override {}
};

DialogPresenter& inUse() {
    if (g_presenter) return *g_presenter;
    if (!g_base) qFatal("No dialog presenter installed: call installQtDialogs() at start or install a recorder.");
    return *g_base;
}
}  // namespace

DialogPresenter& dialogs() {
    DialogPresenter& presenter = inUse();
    if (!presenter.closedForExit()) return presenter;
    static ExitAnswers exitAnswers;
    return exitAnswers;
}

bool dialogsClosedForExit() { return inUse().closedForExit(); }

void DialogPresenter::closeForExit() {
    if (closedForExit_) return;
    // Set before dismissing, so that a box asked for through dialogs() meanwhile already gets the
    // exit answer; a second call does nothing.
    closedForExit_ = true;
    dismissForExit();
}

BoxResult escapeAnswer(int style) {
    // Only the low four bits count: YesNo + Question + DefaultButton2 is 292, whose low bits are
    // 4, so the answer is No.
    switch (box::buttonsOf(style)) {
    case box::OkCancel:
    case box::YesNoCancel:
    case box::RetryCancel: return ResultCancel;
    case box::YesNo: return ResultNo;
    case box::AbortRetryIgnore: return ResultAbort;
    default: return ResultOk;
    }
}

DialogPresenter* setDialogPresenter(DialogPresenter* presenter) {
    // The caller can hand the returned pointer back later to restore what was there; nullptr means
    // the base one was in use.
    DialogPresenter* previous = g_presenter;
    g_presenter = presenter;
    return previous;
}

void setBaseDialogPresenter(DialogPresenter* presenter) { g_base = presenter; }

}  // namespace qm
