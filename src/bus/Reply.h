#pragma once
// Reading the reply to a diagnostic request: the status bytes a device answers with, and the check that a reply
// came and is long enough.
#include <QByteArray>
#include <QString>

namespace qm {

// The status byte of a diagnostic reply (byte 4 of the I/K reply).
namespace diag {
inline constexpr quint8 kAcknowledged = 0xA0;
inline constexpr quint8 kBusy = 0xA1;
inline constexpr quint8 kRejected = 0xA2;
inline constexpr quint8 kParameterError = 0xB0;
inline constexpr quint8 kFunctionError = 0xB1;
inline constexpr quint8 kCodingError = 0xB2;
inline constexpr quint8 kNotAcknowledged = 0xFF;
}  // namespace diag

// Tells the replies' checks whether the replies are simulated just now (the link installs it): a missing answer
// then gives no advice on cables and ports.
void setRepliesSimulatedQuery(bool (*simulated)());

// Why the last request went without an answer, as the line showed it.
struct NoAnswer {
    enum class Why {
        Silent,   // the device sent nothing that could have answered it
        Unclear,  // it answered late or more than once, and the line could not tell its answers apart
        Late,     // it answered, but only after the reply time-out
        TooLate,  // it answered later than the longest the program waits for a device
        NotInTime,  // it answered the job's requests before, and not this one within the wait
    };
    Why why = Why::Silent;
    int replyWaitMs = 0;    // the request's wait of one attempt
    int longestWaitMs = 0;  // the longest the program waits for a late device
};
// Tells the replies' checks why the last request went unanswered (the link installs it).
void setNoAnswerQuery(NoAnswer (*why)());
// The text of a missing answer: that no reply came, and what to check (or that the simulated car has none); where
// the device did answer, late or more than once, that, and that nothing was taken from it.
QString noResponseText();

// Whether the job that checks a reply has sent a write. The text of an answer too late to take says that nothing
// was written only where none was sent; a job that has sent one says itself what the device holds.
enum class WriteSent : bool { No, Yes };

// An empty reply raises errNoResponse, one shorter than `minimumLength` (0 meaning 5, the shortest I/K frame)
// raises errResponseTooShort; source "CheckResponse." + the source of the error being handled (normally none).
void CheckResponse(const QByteArray& reply, int minimumLength = 0, WriteSent written = WriteSent::No);
// For a request a device may leave unanswered (an identity some devices do not give): an empty reply passes where
// the device sent nothing that could have answered it; where it did answer, late or more than once, the error is
// CheckResponse's, whose text says so.
void CheckResponseUnlessSilent(const QByteArray& reply);

}  // namespace qm
