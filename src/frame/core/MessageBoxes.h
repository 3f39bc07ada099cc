#pragma once
// The common information, warning and error boxes and the message-box wrapper beneath them.
// Every box goes through DialogPresenter, so tests answer them without a person.
#include "frame/core/CurrentError.h"
#include "frame/core/DialogPresenter.h"
#include "frame/core/QmError.h"

#include <QByteArray>
#include <QString>

#include <utility>

class QWidget;

namespace qm {

// Information box titled (title or AppTitle) + " - " + text 51. Logs "! " + title + " - " + text first. Shows
// nothing while the user's cancel (error 18) is being handled; puts the status bar back to ready afterwards.
void ShowInfoMsg(QWidget* owner, const QString& text, const QString& title = {});
// As ShowInfoMsg for a text holding a secret (a passkey): the box shows `text`, the log line `loggedText`.
void ShowInfoMsg(QWidget* owner, const QString& text, const QString& title, const QString& loggedText);
// As ShowInfoMsg for a condition that can pass while the box is up: the box is a notice of `key`
// (DialogPresenter::showNotice), the program goes on beneath it, and CloseNotice takes it down.
void ShowInfoNotice(QWidget* owner, const QString& key, const QString& text, const QString& title = {});
void CloseNotice(const QString& key);
// Warning box; logs "! WARNING: " + title + " - " + text first.
void ShowWarningMsg(QWidget* owner, const QString& text, const QString& title = {});
// The common error box at the end of an error chain. `expected` is in/out: set when the number is expected;
// an unexpected error offers the error report. Error 18 (the user cancelled) shows and logs nothing.
void ShowErrorMsg(QWidget* owner, qint32 number, const QString& description, const QString& title,
                  const QString& source, bool& expected);
// A standard box with the given style flags; the title defaults to AppTitle.
BoxResult MsgBoxApi(QWidget* owner, const QString& text, int style, const QString& title = {});

// Ends an error chain in an event or menu handler: the common error box with the handler's name and a full
// stop in front of the error's source (none for an empty name), `descriptionSuffix` (the handler's state, a file
// name) after the description, and the error counted as expected when `expected` says so.
void ShowErrorMsg(QWidget* owner, const QmError& error, const QString& title, QStringView handlerName,
                  const QString& descriptionSuffix = {}, bool expected = false);

// As ShowErrorMsg for an error that recurs (every timer tick, every received frame): while its box is open, the
// same error (number, description up to its message, source) is not shown again.
void ShowErrorMsgOnce(QWidget* owner, const QmError& error, const QString& title, QStringView handlerName);

// When the error box itself fails (its language texts cannot be read), the error is still shown, plainly.
void ShowErrorMsgFallback(QWidget* owner, const QmError& error, const QString& title, QStringView handlerName);

// Ends an error chain that a handler caught itself (it had more to do first): the common error box with the
// handler's name in front of the source, as runHandler shows it. Error 18 shows nothing.
void reportError(QWidget* owner, QStringView handlerName, const QString& title, const QmError& error);

// The title of a handler's error boxes: the one given, which names the handler's step (a button's caption), in
// every window and for every error.
class ErrorTitle {
public:
    ErrorTitle(QString title) : title_(std::move(title)) {}  // a title converts implicitly
    QString of(const QmError&) const { return title_; }

private:
    QString title_;
};

// Runs an event or menu handler's body and ends any error it raises in the common error box.
template <class Body>
void runHandler(QWidget* owner, QStringView handlerName, const ErrorTitle& title, Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (const QmError& e) {
        reportError(owner, handlerName, title.of(e), e);
    }
}

// As runHandler, for a handler whose error recurs: shown once while its box is open (ShowErrorMsgOnce).
template <class Body>
void runHandlerOnce(QWidget* owner, QStringView handlerName, const ErrorTitle& title, Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (const QmError& e) {
        const HandlingError handling(e);
        ShowErrorMsgOnce(owner, e, title.of(e), handlerName);
    }
}

}  // namespace qm
