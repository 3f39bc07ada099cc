/*
 * Creates the errors that travel up a call chain and answers questions about their numbers.
 * raiseError starts a chain and fills in a missing description or source, passedOnBy returns a
 * longer copy at each step, and TidyErrorSource turns the finished source into its display form.
 * The program's own numbers are looked up in one constant table, which also feeds isExpectedError.
 */
#include "frame/core/QmError.h"

#include "frame/core/ByteText.h"

#include <array>

namespace qm {

namespace {
struct OwnError {
    qint32 number;
    int textId;
    bool expected;
};

// A text id of 0 means no language text, the same answer errorTextId gives for a number that is
// not listed.
constexpr std::array<OwnError, 17> kOwnErrors{{
    {err::errNoResponse, 10001, true},
    {err::errChecksum, 10002, true},
    {err::errLength, 10003, true},
    {err::errResponseTooShort, 10004, false},
    {err::errVerifyFailed, 10005, false},
    {err::errRejected, 10006, true},
    {err::errLLPosition, 10009, true},
    {err::errCSPosition, 10010, true},
    {err::errQuote, 10011, false},
    {err::errComRead, 10014, true},
    {err::errNoComPort, 10015, true},
    {err::errScriptWaitRange, 10016, true},
    {err::errScriptSendLoop, 10017, true},
    {err::errCodingIndexUnsupported, 10018, false},
    {err::errScriptFileNotFound, 0, false},
    {err::errBusJobRunning, 10019, true},
    {err::errComPortClosed, 10024, true},
}};

const OwnError* findOwn(qint32 number) {
    for (const auto& e : kOwnErrors)
        if (e.number == number) return &e;
    return nullptr;
}
}  // namespace

int errorTextId(qint32 number) {
    const OwnError* e = findOwn(number);
    return e ? e->textId : 0;
}

QString standardDescription(qint32 number) {
    switch (number) {
    case err::InvalidCall: return QStringLiteral("Invalid procedure call or argument");
    case err::Overflow: return QStringLiteral("Overflow");
    case err::SubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case err::TypeMismatch: return QStringLiteral("Type mismatch");
    case err::UserInterrupt: return QStringLiteral("User interrupt occurred");
    case err::OutOfStackSpace: return QStringLiteral("Out of stack space");
    case err::FileNotFound: return QStringLiteral("File not found");
    case err::InputPastEndOfFile: return QStringLiteral("Input past end of file");
    case err::PathFileAccess: return QStringLiteral("Path/File access error");
    case err::InvalidPropertyValue: return QStringLiteral("Invalid property value");
    default: return {};
    }
}

bool isExpectedError(qint32 number) {
    // A missing file, or one that cannot be read or written (a full disk, no permission), is met in normal use.
    if (number == 0 || number == err::FileNotFound || number == err::PathFileAccess) return true;
    // Other numbers missing from the table count as unexpected, Overflow (6) for example.
    const OwnError* e = findOwn(number);
    return e && e->expected;
}

// what_ is declared last, so it is built from the members already filled, not from the moved-from
// parameters. Description and source go in through one arg call, so a "%3" inside the description
// stays as it is.
QmError::QmError(qint32 number, QString description, QString source, QString helpRef)
    : number_(number),
      description_(std::move(description)),
      source_(std::move(source)),
      helpRef_(std::move(helpRef)),
      what_(QStringLiteral("Error %1: %2 [%3]").arg(number).arg(description_, source_).toUtf8()) {}

QmError QmError::passedOnBy(QStringView procName, const QString& descriptionSuffix) const {
    return QmError(number_, description_ + descriptionSuffix, procName.toString() + QLatin1Char('.') + source_, helpRef_);
}

void raiseError(qint32 number, const QString& description, const QString& source) {
    // A number without a fixed description, such as the program's own, keeps an empty one here.
    throw QmError(number, description.isEmpty() ? standardDescription(number) : description,
                  source.isEmpty() ? kProductName : source);
}

QString HexMsgSuffix(const QByteArray& message) {
    return QLatin1Char('\t') + BytesToHex(message);
}

QString TidyErrorSource(const QString& source) {
    QString s = source;
    const QString tail = QLatin1Char('.') + kProductName;
    if (s == kProductName) {
        s = kProductName + QLatin1Char('.');
    } else if (s.endsWith(tail)) {
        // "Load.Send.Quillmar" becomes "Quillmar.Load.Send".
        s = kProductName + QLatin1Char('.') + s.left(s.size() - tail.size());
    }
    // Also takes off the stop added to a bare product name above, so "Quillmar" comes out
    // unchanged.
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

}  // namespace qm
