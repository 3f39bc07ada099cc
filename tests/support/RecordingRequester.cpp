// Out of line so that the vtable and the containers' code are compiled once, not in every test.
#include "support/RecordingRequester.h"

namespace qmtest {

RecordingRequester::RecordingRequester() = default;
RecordingRequester::~RecordingRequester() = default;

QByteArray RecordingRequester::request(const qm::BusRequest& r) {
    requests.push_back(r);
    // Runs before the failure and the replies are looked at, so the callback can set either for
    // this request.
    if (onRequest) onRequest(r);
    // Stays set after the throw: each later request fails too until the test clears it.
    if (failure) throw *failure;
    // An empty optional passes the request on to the scripted replies, while an empty QByteArray
    // counts as a reply and is returned.
    if (answer)
        if (std::optional<QByteArray> reply = answer(r)) return *reply;
    if (!replies.isEmpty()) return replies.takeFirst();
    return answerWithSimulatedReply ? qm::HexToBytes(r.simulatedReply.trimmed()) : QByteArray();
}

bool RecordingRequester::comSendTxMsg(const QByteArray& frame, bool sentByScript) {
    sent.append(frame);
    sentByScriptFlags.append(sentByScript);
    // An empty frame is recorded but reported as not sent.
    return !frame.isEmpty();
}

bool RecordingRequester::Wait(int milliseconds, const std::function<bool()>& goOn) {
    waits.append(milliseconds);
    if (onWait) onWait(milliseconds);
    // Checked after onWait, so a callback that stops the jobs or turns `goOn` false cuts this same
    // pause short.
    return pauseGoesOn(goOn);
}
bool RecordingRequester::deviceSeen(quint8 address) const { return seen.count(address) > 0; }
bool RecordingRequester::simulationMode() const { return simulating; }

qm::BusJob RecordingRequester::beginBusJob() { return jobs.begin(); }
qm::BusJob RecordingRequester::tryBusTurn() { return jobs.tryTurn(); }
bool RecordingRequester::busJobRunning() const { return jobs.held(); }
bool RecordingRequester::busTurnRunning() const { return jobs.turnHeld(); }
void RecordingRequester::whenBusFree(std::function<void()> callback) { jobs.whenFree(std::move(callback)); }

}  // namespace qmtest
