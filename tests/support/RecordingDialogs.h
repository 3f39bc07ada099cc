#pragma once
// Stands in for every message box and common dialog while installed: records what was shown and answers from
// queues the test fills. An empty queue answers as a person pressing Enter would (the box's default button), or
// No to every yes/no question when `questionsAnswerNo` is set; file and font dialogs answer as cancelled.
#include "frame/DialogPresenter.h"

#include <QFont>
#include <QList>
#include <functional>
#include <QQueue>
#include <QStringList>

namespace qmtest {

class RecordingDialogs : public qm::DialogPresenter {
public:
    struct Message {
        QString text;
        int style = 0;
        QString title;
        QWidget* owner = nullptr;
        int seconds = 0;     // the time a timed box closes itself after; 0: it stays
        bool timed = false;  // shown through timedMessage
    };

    RecordingDialogs() { previous_ = qm::setDialogPresenter(this); }
    ~RecordingDialogs() override { qm::setDialogPresenter(previous_); }
    RecordingDialogs(const RecordingDialogs&) = delete;
    RecordingDialogs& operator=(const RecordingDialogs&) = delete;

    qm::BoxResult message(QWidget* owner, const QString& text, int style, const QString& title) override {
        return answer({text, style, title, owner});
    }

    // A timed box is recorded like any box and answered from the same queue.
    qm::BoxResult timedMessage(QWidget* owner, const QString& text, int style, const QString& title,
                               int seconds) override {
        return answer({text, style, title, owner, seconds, true});
    }

    qm::FileDialogResult openFileName(QWidget*, const qm::FileDialogRequest& request) override {
        return answerFileDialog(request, openAnswers);
    }

    qm::FileDialogResult saveFileName(QWidget*, const qm::FileDialogRequest& request) override {
        return answerFileDialog(request, saveAnswers);
    }

    bool chooseFont(QWidget*, QFont& font, const QString& title) override {
        fontTitles.append(title);
        if (fontAnswers.isEmpty()) return false;
        font = fontAnswers.dequeue();
        return true;
    }

    // The button a box of that style has as its default.
    static qm::BoxResult defaultAnswer(int style) {
        using namespace qm;
        QList<BoxResult> buttons;
        switch (box::buttonsOf(style)) {
        case box::OkCancel: buttons = {ResultOk, ResultCancel}; break;
        case box::AbortRetryIgnore: buttons = {ResultAbort, ResultRetry, ResultIgnore}; break;
        case box::YesNoCancel: buttons = {ResultYes, ResultNo, ResultCancel}; break;
        case box::YesNo: buttons = {ResultYes, ResultNo}; break;
        case box::RetryCancel: buttons = {ResultRetry, ResultCancel}; break;
        default: buttons = {ResultOk}; break;
        }
        return buttons.value(box::defaultButtonOf(style), buttons.first());
    }

    QList<Message> messages;
    QQueue<qm::BoxResult> answers;
    bool questionsAnswerNo = false;
    // Runs while a box is "open" (after it was recorded, before it is answered).
    std::function<void(const Message&)> onMessage;
    QList<qm::FileDialogRequest> fileRequests;
    QQueue<QString> openAnswers;
    QQueue<QString> saveAnswers;
    // The filter (from 0) the user picks in the next file dialog; left as offered when empty.
    QQueue<int> filterAnswers;
    QStringList fontTitles;
    QQueue<QFont> fontAnswers;

private:
    // Records the box and answers it.
    qm::BoxResult answer(const Message& shown) {
        const int style = shown.style;
        messages.append(shown);
        if (onMessage) onMessage(messages.last());
        if (!answers.isEmpty()) return answers.dequeue();
        const int buttons = qm::box::buttonsOf(style);
        if (questionsAnswerNo && (buttons == qm::box::YesNo || buttons == qm::box::YesNoCancel)) return qm::ResultNo;
        return defaultAnswer(style);
    }

    qm::FileDialogResult answerFileDialog(const qm::FileDialogRequest& request, QQueue<QString>& paths) {
        fileRequests.append(request);
        const int filter = filterAnswers.isEmpty() ? request.filterIndex : filterAnswers.dequeue();
        return {paths.isEmpty() ? QString() : paths.dequeue(), filter};
    }

    qm::DialogPresenter* previous_ = nullptr;
};

}  // namespace qmtest
