// Out of line so that the vtable, the recording and the containers' code are compiled once, not in every test.
#include "support/RecordingDialogs.h"

namespace qmtest {

// The value returned here is kept and handed back by the destructor, so recorders that overlap
// must go in reverse order of their making; otherwise the later one puts back a pointer to one
// already destroyed.
RecordingDialogs::RecordingDialogs() { previous_ = qm::setDialogPresenter(this); }

RecordingDialogs::~RecordingDialogs() { qm::setDialogPresenter(previous_); }

qm::BoxResult RecordingDialogs::message(QWidget* owner, const QString& text, int style, const QString& title) {
    return answer({text, style, title, owner});
}

qm::BoxResult RecordingDialogs::timedMessage(QWidget* owner, const QString& text, int style, const QString& title,
                                             int seconds) {
    // The braces fill Message by position, so these values must follow the order of its fields.
    return answer({text, style, title, owner, seconds, true});
}

void RecordingDialogs::showNotice(QWidget* owner, const QString& key, const QString& text, int style,
                                  const QString& title) {
    // Dropping the key first keeps one entry per key: a notice shown twice is up once, at the end
    // of the list, yet has two entries in `messages`.
    noticesUp.removeAll(key);
    noticesUp.append(key);
    Message shown{text, style, title, owner};
    shown.notice = key;
    messages.append(shown);
    if (onMessage) onMessage(messages.last());
}

void RecordingDialogs::closeNotice(const QString& key) { noticesUp.removeAll(key); }

qm::FileDialogResult RecordingDialogs::openFileName(QWidget*, const qm::FileDialogRequest& request) {
    return answerFileDialog(request, openAnswers);
}

qm::FileDialogResult RecordingDialogs::saveFileName(QWidget*, const qm::FileDialogRequest& request) {
    return answerFileDialog(request, saveAnswers);
}

bool RecordingDialogs::chooseFont(QWidget*, QFont& font, const QString& title) {
    fontTitles.append(title);
    // With nothing queued, `font` stays as the caller passed it.
    if (fontAnswers.isEmpty()) return false;
    font = fontAnswers.dequeue();
    return true;
}

QString RecordingDialogs::inputText(QWidget*, const QString& prompt, const QString& title,
                                    const QString& defaultText) {
    inputs.append({prompt, title, defaultText});
    return inputAnswers.isEmpty() ? defaultText : inputAnswers.dequeue();
}

// Lists the style's buttons in order and picks by index: YesNoCancel with index 1 gives No. An
// index past the end, such as 2 for YesNo, falls back to the first button.
qm::BoxResult RecordingDialogs::defaultAnswer(int style) {
    using namespace qm;
    QList<BoxResult> buttons;
    switch (box::buttonsOf(style)) {
    case box::OkCancel: buttons = {ResultOk, ResultCancel}; break;
    case box::AbortRetryIgnore: buttons = {ResultAbort, ResultRetry, ResultIgnore}; break;
    case box::YesNoCancel: buttons = {ResultYes, ResultNo, ResultCancel}; break;
    case box::YesNo: buttons = {ResultYes, ResultNo}; break;
    case box::RetryCancel: buttons = {ResultRetry, ResultCancel}; break;
    // Any other style counts as a lone OK, which also keeps the list from being empty when first()
    // is called below.
    default: buttons = {ResultOk}; break;
    }
    return buttons.value(box::defaultButtonOf(style), buttons.first());
}

qm::BoxResult RecordingDialogs::answer(const Message& shown) {
    const int style = shown.style;
    messages.append(shown);
    // Runs before the queue is read, so the callback can still queue the answer to this very box.
    if (onMessage) onMessage(messages.last());
    if (!answers.isEmpty()) return answers.dequeue();
    const int buttons = qm::box::buttonsOf(style);
    // Reached only with no queued answer; OK/Cancel and the other sets still get their default
    // button.
    if (questionsAnswerNo && (buttons == qm::box::YesNo || buttons == qm::box::YesNoCancel)) return qm::ResultNo;
    return defaultAnswer(style);
}

qm::FileDialogResult RecordingDialogs::answerFileDialog(const qm::FileDialogRequest& request,
                                                        QQueue<QString>& paths) {
    fileRequests.append(request);
    // Open and save dialogs share this queue, and a filter is used up even when the path comes
    // back empty.
    const int filter = filterAnswers.isEmpty() ? request.filterIndex : filterAnswers.dequeue();
    return {paths.isEmpty() ? QString() : paths.dequeue(), filter};
}

}  // namespace qmtest
