/*
 * Shows information, warning and error boxes through dialogs() and writes their text to the bus
 * log before the box opens. An error caught by a handler goes to reportError(), which passes it to
 * ShowErrorMsg(); that splits the description, decides whether the error is an expected one and
 * otherwise offers to send a report. Should this raise an error of its own, a plainer box that
 * needs no language file takes over. The information boxes and ShowErrorMsg() stay silent for a
 * user interrupt.
 */
#include "frame/core/MessageBoxes.h"

#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/LogSink.h"
#include "frame/core/ProgramState.h"
#include "frame/core/ShellHooks.h"

#include <QScopeGuard>
#include <QSet>

namespace qm {

namespace {

QString orAppTitle(const QString& title) { return title.isEmpty() ? app::AppTitle : title; }

// The error's source as the handler that ends the chain shows it.
QString handledSource(const QmError& error, QStringView handlerName) {
    // The handler goes in front as the outermost link: "Open" and "FileText.Read" become
    // "Open.FileText.Read".
    return handlerName.isEmpty() ? error.source() : handlerName.toString() + QLatin1Char('.') + error.source();
}
// Takes its text by value, so the replacement leaves the caller's string alone. Line breaks must
// go because one message is to fill one log line.
QString oneLine(QString text, const QString& lineBreak) { return text.replace(kCrLf, lineBreak); }

// The information box's title, after its text is logged.
QString loggedInfoTitle(const QString& title, const QString& loggedText) {
    // The log gets the title as passed, even an empty one; only the box falls back to the
    // program's title.
    WriteLogFile(QStringLiteral("! ") + title + QStringLiteral(" - ") + oneLine(loggedText, QStringLiteral(" ")));
    return orAppTitle(title) + QStringLiteral(" - ") + LoadResString(51);
}

// Text 9901 as shown after the report: trimmed, ending in one ellipsis.
QString thanksText() {
    QString thanks = LoadResString(9901).trimmed();
    if (!thanks.endsWith(kEllipsis)) thanks += kEllipsis;
    return thanks;
}
}  // namespace

void ShowInfoMsg(QWidget* owner, const QString& text, const QString& title) { ShowInfoMsg(owner, text, title, text); }

void ShowInfoMsg(QWidget* owner, const QString& text, const QString& title, const QString& loggedText) {
    // While a user interrupt is being handled, the message is neither logged nor shown.
    if (currentErrorNumber() == err::UserInterrupt) return;
    dialogs().message(owner, text, box::Information | box::OkOnly, loggedInfoTitle(title, loggedText));
    StatusReady();
}

void ShowInfoNotice(QWidget* owner, const QString& key, const QString& text, const QString& title) {
    if (currentErrorNumber() == err::UserInterrupt) return;
    dialogs().showNotice(owner, key, text, box::Information | box::OkOnly, loggedInfoTitle(title, text));
    StatusReady();
}

void CloseNotice(const QString& key) { dialogs().closeNotice(key); }

void ShowWarningMsg(QWidget* owner, const QString& text, const QString& title) {
    const QString boxTitle = orAppTitle(title);
    // Unlike the information boxes, a warning is logged and shown even while a user interrupt is
    // being handled.
    WriteLogFile(QStringLiteral("! WARNING: ") + boxTitle + QStringLiteral(" - ") + oneLine(text, QStringLiteral("; ")));
    MsgBoxApi(owner, text, box::Exclamation | box::OkOnly, boxTitle);
}

void ShowErrorMsg(QWidget* owner, qint32 number, const QString& description, const QString& title,
                  const QString& source, bool& expected) {
    // Leaves `expected` as the caller set it.
    if (number == err::UserInterrupt) return;
    // Frames keep arriving while the box is open; the report lists those of the moment of the error.
    const QList<QByteArray> frames = ReceiveMsgStackCopy();

    QString boxTitle = orAppTitle(title);
    // Loading the text can raise before anything is logged; reportError() then logs the error
    // through the fallback.
    if (number != 0) boxTitle += QStringLiteral(" - ") + LoadResString(50);

    // A tab separates the text for the user from the bus message concerned: "No answer\t68 04"
    // gives "No answer" and "68 04". Parts after a second tab are ignored.
    const QStringList parts = description.split(QLatin1Char('\t'));
    const QString textPart = parts.value(0);
    const bool hasMessage = parts.size() > 1;
    const QString messagePart = hasMessage ? QString(parts[1]).remove(kCrLf).trimmed() : QString();
    const QString tidySource = TidyErrorSource(source);

    WriteLogFile(QStringLiteral("! ERROR: ") + oneLine(tidySource, QStringLiteral("; ")));
    WriteLogFile(QStringLiteral("! ERROR: ") + boxTitle + QStringLiteral(" - ") + oneLine(textPart, QStringLiteral("; ")));
    if (hasMessage) WriteLogFile(QStringLiteral("! ERROR: ibus Msg = ") + messagePart);

    // `expected` works both ways: a caller passes true to suppress the offer of a report, and
    // reads here whether the number was an expected one. It is never set back to false.
    if (isExpectedError(number)) expected = true;

    QString text = textPart;
    // The log has the source and the bus message in any case; the box adds them only in a debug
    // mode.
    if (app::DebugMode || app::VerboseDebugMode) {
        text += kCrLf + kCrLf + QLatin1Char('[') + tidySource + QLatin1Char(']');
        if (hasMessage) text += kCrLf + kCrLf + messagePart;
    }
    if (expected) {
        MsgBoxApi(owner, text, box::Exclamation | box::OkOnly, boxTitle);
    } else {
        // Added to the shown text only: the report below is built from `textPart`, without this
        // question or the debug additions.
        text += kCrLf + kCrLf + LoadResString(9900);
        if (MsgBoxApi(owner, text, box::Exclamation | box::YesNoCancel, boxTitle) == ResultYes) {
            // The thanks say the report is open in the mail program: not after the sender said it is not.
            ErrorReportSender* sender = errorReportSender();
            if (!sender || sender->sendErrorReport({boxTitle, textPart, tidySource, frames}))
                MsgBoxApi(owner, thanksText(), box::Information | box::OkOnly, boxTitle);
        }
    }
    StatusReady();
}

void ShowErrorMsg(QWidget* owner, const QmError& error, const QString& title, QStringView handlerName,
                  const QString& descriptionSuffix, bool expected) {
    // `expected` is a copy in this overload, so the caller does not learn what the number was
    // found to be.
    ShowErrorMsg(owner, error.number(), error.description() + descriptionSuffix, title,
                 handledSource(error, handlerName), expected);
}

void reportError(QWidget* owner, QStringView handlerName, const QString& title, const QmError& error) {
    const HandlingError handling(error);
    try {
        // ShowErrorMsg() loads language texts, which raises when the lng folder is missing.
        // Without the catch, that second error would hide the one to be reported.
        ShowErrorMsg(owner, error, title, handlerName);
    } catch (const QmError&) {
        ShowErrorMsgFallback(owner, error, title, handlerName);
    }
}

void ShowErrorMsgOnce(QWidget* owner, const QmError& error, const QString& title, QStringView handlerName) {
    // Events are still handled while a box is open, so the same error can arrive again; without
    // this set the boxes would pile up.
    static QSet<QString> open;  // the errors whose box is open now
    const QString source = handledSource(error, handlerName);
    // Only the text before the tab counts, so the same error with another bus message is still the
    // same. Description and source go in with one arg() call, so a "%3" inside the description is
    // not taken for the place of the source.
    const QString key = QStringLiteral("%1\n%2\n%3")
                            .arg(error.number())
                            .arg(error.description().section(QLatin1Char('\t'), 0, 0), source);
    if (open.contains(key)) return;
    open.insert(key);
    // Removes the key even when ShowErrorMsg() raises; otherwise this error would never be shown
    // again.
    const auto closed = qScopeGuard([&] { open.remove(key); });
    bool expected = false;
    ShowErrorMsg(owner, error.number(), error.description(), title, source, expected);
}

// Must not load language texts, since a failed lookup may be what led here. So it adds no
// translated title and offers no report, and it shows the source in brackets whether or not a
// debug mode is on.
void ShowErrorMsgFallback(QWidget* owner, const QmError& error, const QString& title, QStringView handlerName) {
    const QString source = TidyErrorSource(handlerName.toString() + QLatin1Char('.') + error.source());
    const QString text = error.description().section(QLatin1Char('\t'), 0, 0);
    WriteLogFile(QStringLiteral("! ERROR: ") + oneLine(source, QStringLiteral("; ")));
    WriteLogFile(QStringLiteral("! ERROR: ") + orAppTitle(title) + QStringLiteral(" - ") +
                 oneLine(text, QStringLiteral("; ")));
    MsgBoxApi(owner, text + kCrLf + kCrLf + QLatin1Char('[') + source + QLatin1Char(']'), box::Critical | box::OkOnly,
              title);
}

BoxResult MsgBoxApi(QWidget* owner, const QString& text, int style, const QString& title) {
    return dialogs().message(owner, text, style, orAppTitle(title));
}

}  // namespace qm
