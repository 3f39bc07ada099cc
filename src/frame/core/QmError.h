#pragma once
// The program's error object and the chain that carries it outwards.
//
// Every error travels as a QmError: a number, a description, a source and a help reference. A procedure
// that passes an error on puts its own name and a full stop in front of the source (see chain()), so by the
// time an event handler shows it, the source reads as the call path from the outermost procedure inwards.
#include <QByteArray>
#include <QString>
#include <concepts>
#include <exception>
#include <utility>

namespace qm {

// The program's product name; platform-style errors (bad index, type mismatch, ...) carry it as source.
inline const QString kProductName = QStringLiteral("Quillmar");

namespace err {
// Standard numbers with fixed English descriptions.
constexpr qint32 InvalidCall = 5;
constexpr qint32 Overflow = 6;
constexpr qint32 SubscriptOutOfRange = 9;
constexpr qint32 TypeMismatch = 13;
constexpr qint32 OutOfStackSpace = 28;
constexpr qint32 UserInterrupt = 18;  // the user cancelled; travels like any error, never shown
constexpr qint32 FileNotFound = 53;
constexpr qint32 InputPastEndOfFile = 62;
constexpr qint32 PathFileAccess = 75;  // a file that cannot be read or written
constexpr qint32 InvalidPropertyValue = 380;

// The program's own numbers; their texts come from the language file.
constexpr qint32 errNoResponse = qint32(0x80040401);
constexpr qint32 errChecksum = qint32(0x80040402);
constexpr qint32 errLength = qint32(0x80040403);
constexpr qint32 errResponseTooShort = qint32(0x80040404);
constexpr qint32 errVerifyFailed = qint32(0x80040405);
constexpr qint32 errRejected = qint32(0x80040406);  // the device answered a write with a refusal
constexpr qint32 errLLPosition = qint32(0x80040408);
constexpr qint32 errCSPosition = qint32(0x80040409);
constexpr qint32 errQuote = qint32(0x8004040A);
constexpr qint32 errComRead = qint32(0x8004040E);
constexpr qint32 errNoComPort = qint32(0x8004040F);
constexpr qint32 errScriptWaitRange = qint32(0x80040410);
constexpr qint32 errScriptSendLoop = qint32(0x80040411);
constexpr qint32 errCodingIndexUnsupported = qint32(0x80040412);
constexpr qint32 errScriptFileNotFound = qint32(0x80040413);
constexpr qint32 errBusJobRunning = qint32(0x80040414);  // a second bus job was refused
constexpr qint32 errComPortClosed = qint32(0x80040417);  // a send with no COM port open, or on one that went away
}  // namespace err

// Id of the language text that describes one of the program's own error numbers, or 0 when it has none.
int errorTextId(qint32 number);

// Fixed description of a standard error number ("Overflow", ...); empty for other numbers.
QString standardDescription(qint32 number);

// True for the numbers the common error box treats as expected (no error report offered).
bool isExpectedError(qint32 number);

class QmError : public std::exception {
public:
    QmError(qint32 number, QString description, QString source, QString helpRef = {});

    qint32 number() const { return number_; }
    const QString& description() const { return description_; }
    const QString& source() const { return source_; }
    const QString& helpRef() const { return helpRef_; }
    const char* what() const noexcept override { return what_.constData(); }

    // The same error as passed on by procedure `procName`: "procName." in front of the source, and
    // `descriptionSuffix` (usually HexMsgSuffix of the message in hand) appended to the description.
    QmError passedOnBy(QStringView procName, const QString& descriptionSuffix = {}) const;

private:
    qint32 number_;
    QString description_;
    QString source_;
    QString helpRef_;
    QByteArray what_;
};

// Raises an error the way the platform does: standard numbers take their fixed description when none is
// given, and the source is the product name unless one is given.
[[noreturn]] void raiseError(qint32 number, const QString& description = {}, const QString& source = {});

// TAB followed by the message's hex text: appended to the description by procedures that handle a message.
QString HexMsgSuffix(const QByteArray& message);

// Display form of a source chain: a trailing product name moves to the front, and one trailing full stop goes.
QString TidyErrorSource(const QString& source);

// Runs `body`; an error it raises is passed on with `procName` in front of its source. The name (usually a u""
// literal) becomes a QStringView only when an error passes: measuring a literal's length costs more than a hot
// procedure's own work.
template <class Name, class Body>
decltype(auto) chain(const Name& procName, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const QmError& e) {
        throw e.passedOnBy(QStringView(procName));
    }
}

// As chain(), and appends what `suffix()` returns when the error passes to the description: the procedure's
// state at that moment ("\r\n State=..."), the message in hand.
template <class Name, class Suffix, class Body>
requires std::invocable<Suffix&>
decltype(auto) chain(const Name& procName, Suffix&& suffix, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const QmError& e) {
        throw e.passedOnBy(QStringView(procName), suffix());
    }
}

// As chain(), and appends HexMsgSuffix(message) to the description: for procedures that handle a message.
template <class Name, class Body>
decltype(auto) chainWithMessage(const Name& procName, const QByteArray& message, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const QmError& e) {
        throw e.passedOnBy(QStringView(procName), HexMsgSuffix(message));
    }
}

}  // namespace qm
