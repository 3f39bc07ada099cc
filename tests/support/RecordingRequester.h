#pragma once
// Stands in for the link behind the request interface: records every request (with its filters, simulated reply
// and time-out), every frame sent and every pause, without sleeping, and answers from replies the test scripts.
// A test may answer by what is asked (`answer`). With no scripted reply left it answers as simulation mode does,
// with the request's simulated reply, unless `answerWithSimulatedReply` is off. The job guard is the program's own;
// the received frames are a recording frame source.
#include "bus/BusRequester.h"
#include "frame/core/ByteText.h"
#include "frame/core/QmError.h"
#include "support/RecordingFrameSource.h"

#include <QList>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace qmtest {

class RecordingRequester : public qm::BusRequester {
public:
    RecordingRequester();
    ~RecordingRequester() override;

    QByteArray request(const qm::BusRequest& r) override;
    bool comSendTxMsg(const QByteArray& frame, bool sentByScript = false) override;
    // Records the pause without sleeping; cut short, as the link's, once the jobs are stopped or `goOn` is false.
    bool Wait(int milliseconds, const std::function<bool()>& goOn = {}) override;
    // What the link's pause checks at each turn: the jobs not stopped, and `goOn`.
    bool pauseGoesOn(const std::function<bool()>& goOn) const { return !jobs.stopped() && (!goOn || goOn()); }
    bool deviceSeen(quint8 address) const override;
    bool simulationMode() const override;
    bool portOpen() const override { return portIsOpen; }

    qm::BusJob beginBusJob() override;
    qm::BusJob tryBusTurn() override;
    bool busJobRunning() const override;
    bool busTurnRunning() const override;
    void whenBusFree(std::function<void()> callback) override;
    qm::FrameSource& frameSource() override { return frames; }

    // What was asked and sent.
    std::vector<qm::BusRequest> requests;
    QList<QByteArray> sent;
    QList<bool> sentByScriptFlags;
    QList<int> waits;

    // How it answers.
    // Answers a request by what it asks (receiver, data), before the scripted replies; nothing: not this one.
    std::function<std::optional<QByteArray>(const qm::BusRequest&)> answer;
    QList<QByteArray> replies;  // taken first to last
    bool answerWithSimulatedReply = true;
    std::set<quint8> seen;
    bool simulating = false;
    bool portIsOpen = true;
    std::optional<qm::QmError> failure;
    // Runs as each request is asked, before it is answered: a test looks at the window mid-job or changes replies.
    std::function<void(const qm::BusRequest&)> onRequest;
    // Runs at each pause, once it was recorded.
    std::function<void(int milliseconds)> onWait;
    int jobStarts = 0;
    qm::BusJobGuard jobs{[this] { ++jobStarts; }};
    RecordingFrameSource frames;
};

}  // namespace qmtest
