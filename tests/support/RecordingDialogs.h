#pragma once
// Stands in for every message box and common dialog while installed: records what was shown and answers from
// queues the test fills. An empty queue answers as a person pressing Enter would (the box's default button), or
// No to every yes/no question when `questionsAnswerNo` is set; file and font dialogs answer as cancelled.
#include "frame/core/DialogPresenter.h"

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
        QString notice;      // the key of a notice (showNotice); empty for a box that waits for its answer
    };

    RecordingDialogs();
    ~RecordingDialogs() override;
    RecordingDialogs(const RecordingDialogs&) = delete;
    RecordingDialogs& operator=(const RecordingDialogs&) = delete;

    qm::BoxResult message(QWidget* owner, const QString& text, int style, const QString& title) override;
    // A timed box is recorded like any box and answered from the same queue.
    qm::BoxResult timedMessage(QWidget* owner, const QString& text, int style, const QString& title,
                               int seconds) override;
    // A notice is recorded like any box and stays up until the program closes it or a test does (closeNotice).
    void showNotice(QWidget* owner, const QString& key, const QString& text, int style, const QString& title) override;
    void closeNotice(const QString& key) override;
    bool noticeUp(const QString& key) const { return noticesUp.contains(key); }
    qm::FileDialogResult openFileName(QWidget*, const qm::FileDialogRequest& request) override;
    qm::FileDialogResult saveFileName(QWidget*, const qm::FileDialogRequest& request) override;
    bool chooseFont(QWidget*, QFont& font, const QString& title) override;
    // Input boxes are recorded; each answers the next queued text, or its offered text when none is queued.
    QString inputText(QWidget*, const QString& prompt, const QString& title, const QString& defaultText) override;

    // The button a box of that style has as its default.
    static qm::BoxResult defaultAnswer(int style);

    struct Input {
        QString prompt;
        QString title;
        QString defaultText;
    };

    QList<Message> messages;
    QStringList noticesUp;  // the keys of the notices up now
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
    QList<Input> inputs;
    QQueue<QString> inputAnswers;  // an empty text answers as Cancel does

protected:
    // Every box is answered as it is asked: none is up to dismiss.
    void dismissForExit() override {}

private:
    // Records the box and answers it.
    qm::BoxResult answer(const Message& shown);
    qm::FileDialogResult answerFileDialog(const qm::FileDialogRequest& request, QQueue<QString>& paths);

    qm::DialogPresenter* previous_ = nullptr;
};

}  // namespace qmtest
