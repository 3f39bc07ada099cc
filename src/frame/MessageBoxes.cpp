/*
 * Logs the program's messages and shows them through the object dialogs() returns. The info,
 * warning and error routines write their log lines before they open the box, so the log already
 * holds the message while the box waits. Errors travel as one description of the form "text, tab,
 * bus message": CheckResponse builds it that way, and ShowErrorMsg takes it apart again.
 */
#include "frame/MessageBoxes.h"

#include "frame/ByteText.h"
#include "frame/Cp1252.h"
#include "frame/Language.h"
#include "frame/LogSink.h"
#include "frame/ProgramState.h"

namespace qm {

namespace {
QString orAppTitle(const QString& title) { return title.isEmpty() ? app::AppTitle : title; }
// Replaces CR LF pairs; a lone CR or LF stays in the text.
QString oneLine(QString text, const QString& lineBreak) {
    return text.replace(QStringLiteral("\r\n"), lineBreak);
}
}  // namespace

void ShowInfoMsg(QWidget* owner, const QString& text, const QString& title) {
    WriteLogFile(QStringLiteral("! ") + title + QStringLiteral(" - ") + oneLine(text, QStringLiteral(" ")));
    dialogs().message(owner, text, box::Information, orAppTitle(title) + QStringLiteral(" - ") + LoadResString(51));
}

void ShowWarningMsg(QWidget* owner, const QString& text, const QString& title) {
    const QString t = orAppTitle(title);
    WriteLogFile(QStringLiteral("! WARNING: ") + t + QStringLiteral(" - ") + oneLine(text, QStringLiteral("; ")));
    MsgBoxApi(owner, text, box::Exclamation, t);
}

void ShowErrorMsg(QWidget* owner, qint32 number, const QString& description, const QString& title,
                  const QString& source, bool& expected) {
    // A user interrupt leaves before any logging, so it gives neither a log line nor a box, and
    // `expected` stays as it was.
    if (number == err::UserInterrupt) return;
    QString boxTitle = orAppTitle(title);
    if (number != 0) boxTitle += QStringLiteral(" - ") + LoadResString(50);
    const QStringList parts = description.split(QLatin1Char('\t'));
    const QString textPart = parts.value(0);
    // A tab alone is enough here: the no-response error ends in one, so it counts as having a
    // message, though an empty one.
    const bool hasMessage = parts.size() > 1;
    const QString messagePart = hasMessage ? QString(parts[1]).remove(QStringLiteral("\r\n")).trimmed() : QString();
    const QString tidy = TidyErrorSource(source);
    WriteLogFile(QStringLiteral("! ERROR: ") + oneLine(tidy, QStringLiteral("; ")));
    WriteLogFile(QStringLiteral("! ERROR: ") + boxTitle + QStringLiteral(" - ") + oneLine(textPart, QStringLiteral("; ")));
    if (hasMessage) WriteLogFile(QStringLiteral("! ERROR: ibus Msg = ") + messagePart);
    // Set but not cleared here, so a caller that passes true gets the plain OK box for an error
    // number not on the expected list too.
    if (isExpectedError(number)) expected = true;
    QString text = textPart;
    // The error source and the bus message reach the user only in the two debug modes; the log
    // gets them in either case.
    if (app::DebugMode || app::VerboseDebugMode) {
        text += QStringLiteral("\r\n\r\n[") + tidy + QLatin1Char(']');
        if (hasMessage) text += QStringLiteral("\r\n\r\n") + messagePart;
    }
    if (expected) {
        MsgBoxApi(owner, text, box::Exclamation | box::OkOnly, boxTitle);
    } else {
        text += QStringLiteral("\r\n\r\n") + LoadResString(9900);
        MsgBoxApi(owner, text, box::Exclamation | box::YesNoCancel, boxTitle);
    }
}

void ShowErrorMsg(QWidget* owner, const QmError& error, const QString& title, QStringView handlerName) {
    bool expected = false;
    ShowErrorMsg(owner, error.number(), error.description(), title,
                 handlerName.toString() + QLatin1Char('.') + error.source(), expected);
}

BoxResult MsgBoxApi(QWidget* owner, const QString& text, int style, const QString& title) {
    return dialogs().message(owner, text, style, orAppTitle(title));
}

void CheckResponse(const QByteArray& reply, int minimumLength) {
    // 0 stands for the default of 5: a reply of 4 bytes then raises errResponseTooShort and one of
    // 5 passes. An empty reply is tested first, so it gets its own error whatever the minimum.
    if (minimumLength == 0) minimumLength = 5;
    if (reply.isEmpty())
        throw QmError(err::errNoResponse,
                      LoadResString(10001, 1) + QStringLiteral("\r\n\r\n") + LoadResString(10001, 2) + QLatin1Char('\t'),
                      QStringLiteral("CheckResponse."));
    if (reply.size() < minimumLength)
        throw QmError(err::errResponseTooShort, LoadResString(10004, 1) + QLatin1Char('\t') + fromCp1252(reply),
                      QStringLiteral("CheckResponse."));
}

}  // namespace qm
