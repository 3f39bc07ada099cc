#pragma once
// Which request a frame from a device answers, by the line's order: the interface echoes every frame the program
// writes, and the bytes reach the program in the order the bus carried them. Three guesses stay by decision, named
// where made: a device that answered a later send at its pace, past the bound of an earlier one, skipped that one
// (`laterSendFor`); from a device seen copying, an answer that no other frame contradicted by the end of its wait is
// taken (`tentativeHolds`); and a device whose last latenesses lie close together answers its next send at that pace
// (`steadyPace`).
//
// - Books: only frames that could answer the program count (`couldAnswerTheProgram`): its talk to other units takes no
//   turn and shows no copy or pace.
// - Place: a frame stands after a send's echo or before it, and is not placed while the echo may still wait unread
//   behind it. An echo missing for the echo bound on a quiet line (`lineQuiet`) places the send at its write. A frame's
//   lateness counts to when the line was last found quiet (`arrivedBy`), not to the program's late reading.
// - Turns: a device answers its sends once each, in order: the oldest send still owed a reply takes the next frame that
//   could answer it. A running request judges the frame in its turn. A send of an answered request takes its answer's
//   bytes, or other bytes (its reply, the value changed since) unless after the echo of a running request's later send,
//   which they pass to; its request confirms the first such frame (`passedBy`). An unanswered ended request's send
//   takes any fitting frame but another question's reply.
// - Owed: a send is owed its reply until a frame took its turn, a later send was answered after it in order or at the
//   device's pace, or kLongestPaceMs (its request's own wait, where longer) has passed since its echo (since its write
//   while no echo came; a late echo restarts it). The next request to the device waits (`owes`) for an unanswered
//   request's sends, an answered one's passed by a frame that may have been their reply, and a send past the bound
//   without a frame whose reply would have the next one's shape. Sends stay owed one more frame, for their time, where
//   their request's may not have been theirs: from a device seen copying (`owedForCopy`), and a request's latest sends,
//   one for each frame it met that may have been an earlier send's reply (`owedForDoubt`).
// - Past the bound: a send keeps its turn, overdue, until kOverdueMs after its echo. A frame in it is its reply, too
//   late: its request, running or ended, ends so, unless a later send took it: at the device's pace (the earlier one
//   skipped), or, of the same question within the bound, as the earlier send's reply, which answers that question too
//   (`FrameSettles::mayAnswer`); the later send stays owed. A device so late is asked again only after kOverdueMs.
// - Answer: the first frame after a send's echo, in its turn, that fits and equals no reply the device gave another
//   question (a write and its read-back are one, but not the write's acknowledgement from a device seen late or
//   copying); or a frame the device never sent before, while no earlier send may still answer. Any other, or one with
//   other bytes than the answer of an earlier request's send still owed its reply (the request may be a send behind,
//   `Waiting::behind`), is confirmed by one more send.
// - Copies: more frames than sends since the device last behaved, a second frame in one send's turn or one in none, or
//   two frames that differ in one request's turns, neither maybe an earlier send's, show the device copying. From such
//   a device an answer it sent before is taken only at the end of the send's wait (`tentativeDecidedAt`), if no frame
//   that fits differs from it, nor alone in the longest wait, repeating a frame from before the request: its own wait
//   after a prompt first send, its steady pace's, else kLongestPaceMs (`ownAnswerWithinMs`). After that, a send owed
//   for a copy takes its answer's bytes only right after an echo or before a later send's, and other bytes are no late
//   reply of it (`ownReplyBy`). Nor is one that a request for another question, asked again, met in its own turn and
//   ended without (`contested_`). The suspicion passes (`behavesAgain`) when a request met one frame for each send,
//   each in its own turn, none another question's reply or a repeat of the device's frame from before it, no earlier
//   send owed; or one frame, its answer.
// - Pace: a frame in a send's turn shows how late the device answers, after the latest echo of its request before it
//   (or of the answered send it passed with other bytes); later than three quarters of the request's own wait, it is
//   kept. A copy of the answer in a send owed for a copy shows none. A device is waited for the most of its last
//   kPaceShown latenesses and a margin, at most kLongestPaceMs; a device not heard yet, the most the job's devices
//   showed. An answer that cannot be a repeat, in its own send's turn well within the wait, by a request that met no
//   frame maybe an earlier send's, takes the pace back.
// - A device that put a frame in a send's turn in the bus job is never called silent, only not in time
//   (`NoAnswer::Why::NotInTime`).
// - A request that could not tell its frames apart, its retries spent, asks once more once the device owes nothing and
//   is quiet (`unanswered`).
#include "bus/BusRequester.h"
#include "bus/Reply.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

// Whose owed reply a frame of a device is. Decided once the frame's place is known; until then it is pending.
struct FrameSettles {
    bool pending = true;
    std::optional<quint64> request;  // the request whose attempt's turn it took
    int attempt = 0;                 // that attempt, from 1
    bool overdue = false;            // later than the program accepts
    // Past the bound of the send it took, it stands after the echo of a send of this request, which asked the same
    // question: it answers that request as well.
    quint64 mayAnswer = 0;
    // The device's first frame after a send's echo, repeating its reply before that echo.
    bool repeatsRightAfterEcho = false;
    // The same, repeating its frame before that echo, a reply or not; the place of that frame.
    bool repeatsFrameRightAfterEcho = false;
    quint64 repeatedAt = 0;
};

// A frame cut from the line while a request runs, with its place on the line.
struct StackedFrame {
    QByteArray frame;        // as received
    quint64 order = 0;       // how many frames were cut before it, plus one
    qint64 endPosition = 0;  // the bytes received up to its last byte
    qint64 readAt = 0;       // when its last bytes were read, on the pairing's clock
    bool echo = false;       // the echo of an attempt
    // Set for a frame of a device that was owed a reply when it was cut; shared with the pairing, which decides it.
    std::shared_ptr<const FrameSettles> settles;
};

class ReplyPairing {
public:
    enum class Verdict {
        Reply,            // the answer to the request (its command filter is judged by the request)
        NotWanted,        // from another device, or to another receiver
        LateReply,        // the late reply to a request that has ended
        BeforeRequest,    // sent by the asked device before the request's echo
        OtherShape,       // from the device with the wanted status, but not the reply's shape
        ForOtherRequest,  // for a request that is still waiting, interrupted by this one
        Ambiguous,        // fits, but could be another question's reply: the request is sent again to confirm
        Tentative,        // the answer from a device seen late or copying: taken at the end of the attempt's wait
                          // if every frame that fits in it is the same (`tentativeHolds`)
        Undecided,        // its place is not known yet: the echo may still be among the bytes waiting behind it
        TooLate,          // the reply to one of the request's own sends, later than the program accepts: the request
                          // ends unanswered, nothing taken
    };
    // What a request does once an attempt's wait ended without an answer taken.
    enum class Next {
        SendAgain,         // a retry, or the confirmation of an ambiguous answer
        WaitThenAskAgain,  // end, wait until the device is accounted for (`accountsFor`), then begin again
        GiveUp,
    };

    // How long an echo may take before an interface whose line is quiet counts as one that does not echo.
    static constexpr int kEchoBoundMs = 150;
    // How long a device seen answering late or sending a frame no send accounts for counts as such, and how long it
    // must have been quiet before a request is asked again.
    static constexpr int kOwedQuietMs = 1000;
    // The longest lateness the program accepts, and the longest wait a slow device's pace gives an attempt: every
    // send is owed its reply this long after its echo.
    static constexpr int kLongestPaceMs = 2500;
    // After that, a send keeps its turn this long after its echo: a device later than the program waits answers it
    // there, never in a later request's turn.
    static constexpr int kOverdueMs = 2 * kLongestPaceMs;
    // A device's pace is the most of the latenesses it showed in its last this many late answers.
    static constexpr int kPaceShown = 4;
    // The longest wait for a device to fall quiet and owe nothing before a request is asked again.
    static constexpr int kAccountedBoundMs = 3 * kOwedQuietMs + kLongestPaceMs;
    // The replies remembered per device, the oldest forgotten first, and of each question.
    static constexpr int kRememberedPerDevice = 256;
    static constexpr int kRememberedPerQuestion = 4;

    // `clockMs`: a steady clock in milliseconds; the system's unless a test runs the line on a clock of its own.
    explicit ReplyPairing(int echoBoundMs = kEchoBoundMs, std::function<qint64()> clockMs = {});

    // A request starts; its serial names it until `end`. A simulated request's replies are canned, never late and
    // never suspected. `replyWaitMs`: the wait of one attempt the request asks for. `askedAgain`: the request
    // ended with `Next::WaitThenAskAgain` and its device is accounted for; it starts again, once.
    quint64 begin(const BusRequest& request, bool simulated, int replyWaitMs, bool askedAgain = false);
    // The wait of the request's next attempt: its own, or longer for a device seen answering late.
    int replyWait(quint64 serial) const;
    // How long after its write the echo of the request's latest attempt was read: 0 where none comes (the interface
    // does not echo, the attempt never went out, or none was written); nothing while it may still come.
    std::optional<qint64> echoDelay(quint64 serial) const;
    // An attempt went out as `lineFrame`, written at `writtenAt` (on the pairing's clock) when `linePosition` bytes
    // had reached the program, the port or the system. The device owes it a reply once the echo has come.
    void attemptSent(quint64 serial, const QByteArray& lineFrame, qint64 linePosition, qint64 writtenAt);
    // Every frame cut from the line, in order (`ik`: its I/K form, empty when it has none): echoes are known and
    // owed replies settled. `nothingBehind`: no byte waits unread behind it (see `lineQuiet`). `readAt`: when its
    // last bytes were read from the port, on the pairing's clock.
    StackedFrame heard(const QByteArray& lineFrame, const QByteArray& ik, qint64 endPosition, bool nothingBehind,
                       qint64 readAt);
    // The pairing's clock: steady milliseconds.
    qint64 now() const { return clockMs_(); }
    // Nothing waits unread (in the cutter, the port or the system): an echo overdue now is not coming.
    void lineQuiet();
    // The request took `reply` (I/K form) as its answer. Its attempts that had no frame yet are owed a reply as
    // the request's late reply, and hold up nothing.
    void answered(quint64 serial, const QByteArray& reply);
    // An attempt's wait ended and the request took no answer: what it does next, given the retries it may make.
    Next unanswered(quint64 serial, int retries);
    // The request ended.
    void end(quint64 serial);
    // True while `device` still owes a reply to a request that ended unanswered. While `bytesWaiting` (bytes that
    // reached the port are not read yet) the late reply may be among them: nothing owed is given up.
    // `next`: the request about to be sent to it, which waits also while a reply owed past the longest lateness
    // accepted could come and be taken for its own answer, from a device that showed no pace yet.
    bool owes(quint8 device, bool bytesWaiting, const BusRequest* next = nullptr);
    // True when the line accounts for `device` again: it owes nothing, no frame of it waits for its place, and it
    // was not seen answering late or sending copies for kOwedQuietMs.
    bool accountsFor(quint8 device, bool bytesWaiting);
    // The last request that ended without an answer, and why; nothing while none has. Its late reply, if the
    // device still owes one, is known once `owes` is false for its device.
    struct EndedUnanswered {
        quint8 device;
        NoAnswer answer;  // why, and its own wait of an attempt
    };
    std::optional<EndedUnanswered> lastUnanswered() const;
    // A bus job starts: which devices answered its requests is counted afresh.
    void jobStarted() { answeredInJob_.clear(); }
    // True while no request runs and no attempt waits for its echo or reply: the line's frames need no bookkeeping.
    bool idle() const { return attempts_.empty() && waiting_.isEmpty(); }
    // True when the frames of the device that sent `firstByte` (a frame's first byte, in either form) are kept
    // account of: a request was sent to it. What it sent before shows which of its frames may be copies.
    bool follows(quint8 firstByte) const { return !idle() || asked_.contains(firstByte); }

    // What `frame` (`ik`: its I/K form) is to the request `serial`. A frame judged Reply, Ambiguous or OtherShape
    // is used up: each is judged once.
    Verdict judge(const StackedFrame& frame, const QByteArray& ik, quint64 serial);
    // True when the request has met an ambiguous answer and no attempt has gone out since: the next one confirms.
    bool wantsConfirmation(quint64 serial) const;
    // True while the request's device was seen answering late (lately, or at the pace it showed) or sending
    // copies: an answer it sent before (a copy, maybe) is taken, and an ambiguous one confirmed, only once the
    // attempt's wait is over, so that a copy right after the echo and the device's own answer to the same attempt
    // show as two frames that differ.
    bool waitsOutItsAttempts(quint64 serial) const;
    // At the end of an attempt's wait: true when the tentative answer (`Verdict::Tentative`) is what every frame
    // that fits says since that attempt's echo, so the request takes it. A guess by decision: no frame contradicted
    // it, though the device's own answer may yet come later than the wait.
    bool tentativeHolds(quint64 serial);
    // While the request holds a tentative answer from a device seen copying: when its attempt's wait may end at the
    // earliest, on the pairing's clock. The device's own answer to that attempt, which a copy would differ from,
    // may come until then.
    std::optional<qint64> tentativeDecidedAt(quint64 serial) const;

private:
    struct Candidate {
        QByteArray ik;
        int attempt;  // the latest of the request's attempts whose echo it stands after, from 1
        bool ambiguous;
        // A frame the device sent before the request, from a device seen late or copying, that answered no
        // question the line knows of: a copy of something, which agrees with nothing.
        bool copyOfUnknown = false;
        bool fresh = false;  // the device never sent it before
        // It took the turn of a send past another request's overdue one: it may have been that one's reply.
        bool mayBeOverduesReply = false;
        // It came sooner after its send's echo than the device has shown it answers.
        bool early = false;
        // It took its own send's turn, not as a repeat right after the echo, and equals another question's reply.
        bool anothersInItsTurn = false;
        bool ownTurn = false;  // it took its own send's turn
        // It may have been the reply of an earlier send still owed its own, or of one past the bound.
        bool mayBeAnEarlierSends = false;
        // It repeated, right after the echo, the device's frame from before the request's first echo.
        bool repeatsFromBefore = false;
        bool repeatsFromBeforeItsWrite = false;  // and that frame came before the request's first write
        // Frames that may be no answer to this question agree into none.
        bool agrees() const { return !copyOfUnknown && !mayBeOverduesReply && !early && !mayBeAnEarlierSends; }
    };
    struct Tentative {
        QByteArray ik;
        int after;    // the attempt whose echo it follows
        int attempt;  // whose turn it took; 0: none
        bool agreed;  // what frames of two attempts agree on
        bool repeat;  // it repeated the device's frame before right after the echo
    };
    struct Waiting {
        quint64 serial;
        BusRequest request;
        bool simulated = false;
        int replyWaitMs = 0;  // the request's own wait of an attempt
        int attemptsSent = 0;
        int ambiguousAt = 0;  // attempts sent when an ambiguous answer was first met; 0: none
        int answeredBy = 0;   // the attempt whose turn the taken answer took; 0: none
        bool agreed = false;  // the answer is what frames in the turns of two attempts agreed on
        std::optional<Tentative> tentative;  // the answer, until the attempt's wait is over
        // The answer was tentative, and no repeat of the device's frame before right after the echo: a device that
        // skipped the send may have copied such a one.
        bool takenAtWaitsEnd = false;
        int waitsEnded = 0;  // attempts whose wait ended without an answer
        bool confirmedPastRetries = false;
        bool askedAgain = false;  // the request's second start, after its device was accounted for
        quint64 earlierStart = 0;  // asked again: the serial of its first start
        quint64 framesAtBegin = 0;  // the frames its device had sent when it began
        bool answeredLateBefore = false;  // asked again: its first start was answered, late
        bool answered = false;
        QList<Candidate> candidates;
        // Frames that fit, from a device seen copying, that took an ended request's turn after an attempt's echo:
        // the attempt's own answer may be among them.
        QList<Candidate> inOtherTurns;
        // The device sent, while the request runs, a frame the request's attempts do not account for: frames of
        // it do not agree into an answer.
        bool unaccounted = false;
        // Of those, one was more than the sends could take: the device sends copies.
        bool copies = false;
        // A frame of the device that could have been the answer was not taken: ambiguous, another request's late
        // reply, a copy.
        bool doubt = false;
        // It met a frame that may have been the late reply of an earlier request's send, answered with other
        // bytes: the turns of its own sends may be a send behind.
        bool metEarlierOwed = false;
        // How many of its sends' frames may have been such replies: its latest sends are owed as many still.
        int sendsBehind = 0;
        int behindTaken = 0;  // frames that took no turn, taken for those sends' own replies
        void behind(int sends) {
            metEarlierOwed = true;
            sendsBehind += sends;
        }
        // The reply to one of its sends came later than the program accepts.
        bool answeredTooLate = false;
    };
    // One attempt sent, from its write until its reply came or it is no longer expected.
    struct Attempt {
        quint64 serial;
        int number;  // of its request, from 1
        BusRequest request;
        QByteArray lineFrame;
        qint64 linePosition = 0;
        quint64 heardBefore = 0;  // frames cut before it was written
        qint64 sentAt = 0;                 // when it was written
        int replyWaitMs = 0;               // its request's own wait
        std::optional<quint64> echoOrder;  // the echo's place, once it came
        qint64 echoAt = 0;                 // when the echo was read (or, without one, when it was written)
        bool noEcho = false;               // the interface does not echo: its place is the write's
        bool lost = false;                 // a later attempt's echo came first: it never went out
        bool skipped = false;              // the device answered a later send at its pace: it skipped this one
        // A frame that may have been its reply was taken for another request's: the next request waits for it.
        bool passedOver = false;
        // The place of the first frame with other bytes than its answer that passed it after a later send's echo:
        // its reply, the value changed since, as likely as that later send's. 0: none.
        quint64 passedBy = 0;
        bool settled = false;
        bool settledByRepeat = false;  // by a repeat of the device's frame before, right after its echo
        bool mayBeOverduesReply = false;  // by a frame that may have been another request's overdue send's reply
        bool tooLate = false;             // by its reply, later than the program accepts
        // A frame in its request's turns may have been an earlier send's: it is owed one more, for its time.
        bool owedForDoubt = false;
        // Its request took an answer from a device that sends copies: the frame in its turn may have been one.
        bool owedForCopy = false;
        // Owed for a copy: when its own reply had come at the latest, by the device's pace. After that a frame with
        // its answer's bytes is its copy only right after an echo or before a later send's, and one with other bytes
        // is no earlier send's late reply.
        std::optional<qint64> ownReplyBy;
        // The frame (I/K form) that took its turn; cleared once its answered request met copies or late frames, so
        // that the frame may not have been its own.
        QByteArray settledWith;
        qint64 settledAt = 0;             // when that frame was read
        quint64 settledOrder = 0;         // and its place on the line
        bool simulated = false;
        // Once its request took an answer: that answer, which the device may still send in this attempt's turn.
        std::optional<QByteArray> answer;
        // Past the longest lateness accepted: a frame in its turn is its answer, later than the program waits, and
        // never a later request's. It holds up nothing.
        bool overdue = false;
        // Once its request ended: how long the device may still take, counted from its echo (or, where the
        // interface does not echo, from when the line said so).
        int owedMs = 0;
        std::optional<qint64> expiresAt;
        void startOwedClock() {
            if (owedMs > 0 && !expiresAt && (echoOrder || noEcho)) expiresAt = echoAt + owedMs;
        }
    };
    enum class Place { Before, After, NotKnown };
    struct Pending {
        quint64 order;
        qint64 endPosition;
        qint64 readAt;
        qint64 arrivedBy;  // the earliest its last bytes may have come
        QByteArray ik;
        std::shared_ptr<FrameSettles> settles;
        std::optional<quint64> echoBefore;  // the place of the latest echo of a send to its device before it
    };
    struct Remembered {
        BusRequest question;
        QByteArray reply;
        quint64 serial;  // the request it answered
    };
    struct UnansweredRecord {
        quint64 serial = 0;
        quint8 device = 0;
        int replyWaitMs = 0;
        bool doubt = false;
        bool answeredLate = false;
        bool answeredTooLate = false;  // after the longest lateness accepted
    };

    Waiting* waiting(quint64 serial);
    const Waiting* waiting(quint64 serial) const;
    bool waitedFor(quint8 device, quint64 except) const;
    // The request running as the second start of the request `serial`, if one is.
    const Waiting* restartOf(quint64 serial) const;
    // The request's device sent a frame its sends do not account for; `copiesOrLate`: a late reply, one more
    // frame than the sends could take, or a frame from before the request's echo.
    void unaccounted(Waiting& w, bool copiesOrLate);
    // True when the frame `ik` (at least 4 bytes) could answer a request the program sent its device: it goes where
    // such an answer goes, with its status or a diagnostic one. Nothing else of the device is kept account of.
    bool couldAnswerTheProgram(const QByteArray& ik) const;
    // True when `device` sent a frame no send could take within kOwedQuietMs.
    bool copiedLately(quint8 device) const;
    // True when `device` sent a frame that fits a request to it and that no send could take, and has not answered
    // a request since with nothing of the kind on the line.
    bool seenCopying(quint8 device) const;
    void sawCopy(quint8 device);
    // The device answers each send once again: it is no longer suspected of copying.
    void behavesAgain(quint8 device);
    static Place placeOf(quint64 order, qint64 endPosition, const Attempt& a);
    // True when the device of `ik` sent it before `order` (and lately).
    bool sentBefore(const QByteArray& ik, quint64 order) const;
    // True when the device sent `ik` before `order`, and no request took it as its question's reply: a copy of it
    // is no known answer to any question.
    bool sentBeforeUnasked(const QByteArray& ik, quint64 order) const;
    // True when a request took `ik` as its question's reply.
    bool takenAsAReply(const QByteArray& ik) const;
    // The place of the first echo of the request's attempts still known.
    std::optional<quint64> firstEchoOf(quint64 serial) const;
    // True when `ik` equals a reply its device gave to a question other than `question`; from a device that
    // `copies` (seen late or copying), also one it gave the same question asked in other words (a write's
    // acknowledgement, to its read-back) before the request `serial`.
    bool couldBeAnotherReply(const BusRequest& question, bool simulated, const QByteArray& ik, bool copies,
                             quint64 serial) const;
    // `reply` (I/K form) is a reply the device gave to `question`, asked by the request `serial`.
    void remember(const BusRequest& question, const QByteArray& reply, quint64 serial);
    bool owedBy(quint8 device) const;
    // True while a send of an earlier request to the request's device is still owed its answer.
    bool owedBefore(quint64 serial) const;
    // True while a send of an earlier request to the request's device that ended unanswered may still take any
    // frame, within the longest lateness accepted or past it.
    bool mayAnswerEarlier(quint64 serial) const;
    // True while a send of an earlier request to the device of `w`, answered with other bytes than `ik`, is still
    // owed its own reply (within the longest lateness accepted or past it), and `frame` stands after its echo.
    bool owedDifferingBefore(const Waiting& w, const StackedFrame& frame, const QByteArray& ik) const;
    // True when `a` is such a send.
    bool owesDiffering(const Attempt& a, const Waiting& w, const StackedFrame& frame, const QByteArray& ik) const;
    // Frames in the request's turns may have been earlier sends' late replies: its latest `sends` that took one stay
    // owed their own.
    void reopenLatestSends(quint64 serial, int sends);
    // Settles what the device's pending frames can settle, in line order, up to the first whose place is not known.
    void settlePending(quint8 device);
    // Places the frame `p` of `device` in the turn of an attempt; false while its place is not known.
    bool settle(quint8 device, const Pending& p);
    // True when `p` is the device's first frame after the latest echo of a send to it.
    bool firstAfterAnEcho(quint8 device, const Pending& p) const;
    // The turn-taking part of `settle`: which send's reply the frame is.
    bool settleTurn(quint8 device, const Pending& p);
    // The attempt `a` took the frame `p` in its turn: how long after the latest echo of its request's sends it
    // came shows the device's pace.
    void notePace(const Attempt& a, const Pending& p, bool running);
    // `device` answered `lateness` after a send's echo, whose request waits `ownWaitMs`.
    void notePace(quint8 device, qint64 lateness, int ownWaitMs);
    // The send `sent` takes the frame `p` in its turn and is done; `inOrder`: no overdue send was passed over, so the
    // older sends that had no frame were skipped; `showsPace`: how late it came is the device's pace.
    void takeTurn(std::deque<Attempt>::iterator sent, const Pending& p, bool running, bool inOrder = true,
                  bool showsPace = true);
    // The later send to the device of the overdue send `overdue` whose answer `p` could be, standing after its echo:
    // one as late after it as the device has shown it answers, or else one that asked the same question, within the
    // longest lateness accepted (`p` answers that question either way); nothing while a place is not known. A guess by
    // decision, at the device's pace: `p` is taken for the later send's answer, the earlier send skipped, where the
    // line cannot rule out that it is the earlier one's late reply.
    struct LaterSend {
        enum class Asks { None, AtItsPace, SameQuestion } asks = Asks::None;
        quint64 serial = 0;  // its request
    };
    std::optional<LaterSend> laterSendFor(std::deque<Attempt>::const_iterator overdue, const Pending& p) const;
    // The lateness a send to `device` is waited for beyond its request's own wait: the most it showed lately; for a
    // device not heard yet, the most the job's devices showed. 0: none.
    int paceToWaitFor(quint8 device) const;
    // True when `lateness` after a send's echo is one the device has shown (within its own wait `ownWaitMs`, where
    // it showed none).
    bool atItsPace(quint8 device, qint64 lateness, int ownWaitMs) const;
    // True while the device has a pace: it answered later than its requests' own wait lately.
    bool answersLate(quint8 device) const;
    // True when the device's last kPaceShown latenesses lie within a clock's jitter of each other. A guess by
    // decision: such a device answers its next send at that pace too (`ownAnswerWithinMs`).
    bool steadyPace(quint8 device) const;
    // How long after a send's echo the device's own answer to the request `w` comes, where a copy may stand in for
    // it: within the request's own wait from a device whose last request its first send answered in time, within the
    // wait its pace gives from a device whose pace is steady, else as late as the program accepts.
    int ownAnswerWithinMs(const Waiting& w) const;
    // True when `lateness` after a send's echo is sooner than the device has shown it answers its own sends.
    bool soonerThanItsPace(quint8 device, qint64 lateness) const;
    // The room left above and below a lateness shown, for a device whose pace varies.
    static int paceMargin(int paceMs);
    // True when `lateness` lies well within a request's own wait: such an answer shows a device that answers in time.
    static bool inTime(qint64 lateness, int ownWaitMs);
    // Until when the send `a` is owed its reply before its turn is overdue; nothing while its echo has not come.
    static std::optional<qint64> owedEnd(const Attempt& a);
    // True when the send `number` of the request `serial` is past the longest lateness accepted.
    bool sentOverdue(quint64 serial, int number) const;
    // A second frame after the echo of the request's send `after` shows the device's pace.
    void notePaceOfAnotherFrame(quint64 serial, int after, const StackedFrame& frame);
    // True when `p` stands after the echo of a send to the same device written after `sent` that it could
    // answer (`running`: of a request that still runs); nothing while a place is not known.
    std::optional<bool> afterALaterSend(std::deque<Attempt>::const_iterator sent, const Pending& p,
                                        bool running = false) const;
    // The frame `p` of `device` took no send's turn: a request to it that runs does not account for it.
    void noTurnFor(quint8 device, const Pending& p);
    // The device answered the attempt at `index` of attempts_: the older attempts of requests to it that ended
    // unanswered and had no frame were skipped. An answered request's are not: the frame may be a copy.
    void dropSkippedBefore(quint8 device, std::size_t index);
    void settleAllPending();
    void dropExpired(bool bytesWaiting);
    // The request's answer among its candidates, once the last one came; empty while there is none.
    std::optional<QByteArray> answerOf(const Waiting& w) const;

    QList<Waiting> waiting_;
    std::deque<Attempt> attempts_;  // in the order they were written; each device's in its own order
    QHash<quint8, std::deque<Pending>> pending_;
    QHash<quint8, std::deque<Remembered>> remembered_;
    QHash<quint8, qint64> copiesAt_;  // by device, on clockMs_: when it last sent a frame no send could take
    QHash<quint8, quint64> framesFrom_;  // by device: the frames it sent while kept account of
    QHash<quint8, quint64> sendsTo_;     // by device: the requests written to it
    // By device: both counts when it last behaved: more frames than requests since show copies.
    QHash<quint8, quint64> framesBase_;
    QHash<quint8, quint64> sendsBase_;
    QSet<quint8> copySuspects_;          // the devices seen copying, until one behaves again
    // By device, until it behaves again: replies of one question that a request for another met in its own send's
    // turn, and ended without. Two questions may hold them: a copy of one is neither's known answer.
    QHash<quint8, QSet<QByteArray>> contested_;
    // By device: how late it answered lately, where later than its wait, since it last answered within it.
    QHash<quint8, std::deque<int>> paceMs_;
    // By device: the frames it sent lately while the line was kept account of, each with the place it was first
    // heard at. An answer none of them equals is no copy.
    QHash<quint8, std::deque<std::pair<QByteArray, quint64>>> sent_;
    static constexpr std::size_t kSentRemembered = 64;
    QSet<quint8> asked_;  // the devices requests were sent to
    // By device: where the answers it was asked for go, and the status they carry.
    struct ReplyShape {
        std::optional<quint8> to;  // none: any receiver
        quint8 status;
        bool operator==(const ReplyShape&) const = default;
    };
    QHash<quint8, QList<ReplyShape>> replyShapes_;
    // By device: the place of the latest echo of a send to it.
    QHash<quint8, quint64> lastEchoTo_;
    // By device: its latest frame placed, its place, whether it was a send's reply, and whether it took a send's turn
    // as a repeat of the reply before right after an echo.
    struct LastFrame {
        QByteArray ik;
        quint64 order;
        bool reply;
        bool repeatedInATurn;
    };
    QHash<quint8, LastFrame> lastFrame_;
    // The devices that answered a send later than the longest lateness accepted, and have not answered within a
    // request's own wait since.
    QSet<quint8> pastTheBound_;
    // The devices that answered a request of their own well within its wait, and have not been late since.
    QSet<quint8> inTimeShown_;
    // Devices whose last answered request was answered in time by its first send, with no retry since.
    QSet<quint8> promptFirstSend_;
    // The devices that answered a request of the bus job under way, in time or late.
    QSet<quint8> answeredInJob_;
    // By device: the last request whose send a frame the device had sent before closed, and until when that
    // request's own answer may still come.
    struct ClosedByRepeat {
        quint64 serial;
        qint64 ownAnswerDue;
        BusRequest request;
    };
    QHash<quint8, ClosedByRepeat> closedByRepeat_;
    UnansweredRecord lastUnanswered_;
    int echoBoundMs_;
    qint64 lookedAt_ = 0;  // when the line was last found with nothing waiting
    std::function<qint64()> clockMs_;
    quint64 nextSerial_ = 1;
    quint64 framesHeard_ = 0;
};

}  // namespace qm
