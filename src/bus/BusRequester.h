#pragma once
// What windows and the diagnostic requests need of the link: a request with its reply, a frame sent without
// waiting, the pause that keeps events running, whether a device has been heard, the one-job-at-a-time guard,
// and the received frames. The link implements it; bus/ stays free of the link.
#include "bus/BusJob.h"
#include "bus/DeviceAddresses.h"
#include "bus/FrameSource.h"
#include "bus/Reply.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>

#include <functional>
#include <optional>

namespace qm {

// The lengths a reply's data may have: the bytes after its status byte, up to the checksum.
struct ReplyDataLength {
    int shortest = 0;
    int longest = 0x7FFFFFFF;
    static ReplyDataLength exactly(int n) { return {n, n}; }
    static ReplyDataLength atLeast(int n) { return {n, 0x7FFFFFFF}; }
};

// One request to one device. The reply must come from the device asked; the filters narrow it further. A reply
// with the wrong command or status byte uses up an attempt; a reply that carries it but not the reply's shape is
// not the reply at all: the wait goes on.
//
// The shape (`replyLength`, `replyData`, `replyDataLengths`) is that of the reply with the wanted status: the
// `replyCommand`, or the acknowledgement 0xA0 where the request has no command filter. A reply with another status
// (busy, refused) is judged by the command filter alone. Every request whose reply has a known shape declares it:
// besides taking the right reply, it tells a late reply to an earlier request from this one's.
struct BusRequest {
    quint8 sender = dev::kTester;
    quint8 receiver = 0;  // the device asked
    QByteArray data;      // command byte first
    std::optional<quint8> replyTo;       // the reply must be sent to this address
    std::optional<quint8> replyCommand;  // the reply's command or status byte must be this
    QString simulatedReply;              // hex text; delivered instead of a device in simulation mode
    int replyTimeoutMs = 0;              // the wait per attempt for this request; 0 follows "ComTimeout"
    int replyLength = 0;                 // the whole reply in I/K form, checksum included; 0: any length
    // The bytes right after the reply's status byte; empty: any. Where the request names what it asks (a value
    // id, a block number) and the reply repeats it, this is that echo.
    QByteArray replyData;
    // The lengths the reply's data may have, any of them; empty: any length.
    QList<ReplyDataLength> replyDataLengths;
    // Names the value the request reads or writes where its reply does not repeat it: requests to one device
    // with the same name ask one question (a write and its read-back), whose replies carry the same value.
    QByteArray valueId;
};

// True when the reply (I/K form) has the shape the request gives it.
inline bool fitsReplyShape(const BusRequest& request, const QByteArray& reply) {
    if (request.replyLength > 0 && reply.size() != request.replyLength) return false;
    if (!request.replyDataLengths.isEmpty()) {
        const qsizetype dataLength = reply.size() - 5;  // address, length, receiver, status; checksum
        const bool fits = std::any_of(request.replyDataLengths.begin(), request.replyDataLengths.end(),
                                      [&](const ReplyDataLength& l) {
                                          return dataLength >= l.shortest && dataLength <= l.longest;
                                      });
        if (!fits) return false;
    }
    if (request.replyData.isEmpty()) return true;
    // The data stands before the checksum, never in its place.
    return reply.size() > 4 + request.replyData.size() && reply.mid(4, request.replyData.size()) == request.replyData;
}

// True when the reply (I/K form, at least 4 bytes) could answer the request by its status and shape: a reply with
// the status the shape belongs to must have the shape; one with another status may answer any request.
inline bool couldAnswer(const BusRequest& request, const QByteArray& reply) {
    const quint8 shaped = request.replyCommand.value_or(diag::kAcknowledged);
    return quint8(reply[3]) != shaped || fitsReplyShape(request, reply);
}

class BusRequester {
public:
    virtual ~BusRequester() = default;

    // Sends the request (with retries) and returns the accepted reply in I/K form, or an empty byte string.
    virtual QByteArray request(const BusRequest& request) = 0;
    // Sends one complete frame once the bus is idle; false when it was empty or dropped on a busy bus.
    virtual bool comSendTxMsg(const QByteArray& TxMsg, bool SentByScript = false) = 0;
    // A pause of at least `milliseconds` while events keep running. It ends at once when the program is closing
    // (unless a job that runs to its end pauses), and when `goOn`, where given, turns false: the window that runs
    // the pause has gone. True when the whole pause ran; a caller whose pause was cut short goes no further.
    virtual bool Wait(int milliseconds, const std::function<bool()>& goOn = {}) = 0;
    // True when the device has sent on the bus since the bus last fell asleep.
    virtual bool deviceSeen(quint8 address) const = 0;

    // The hold for a whole bus job; raises errBusJobRunning while another job or poll turn holds the bus.
    // Replies left over from earlier requests are dropped when the hold is taken.
    virtual BusJob beginBusJob() = 0;
    // The hold for one turn of a poll, never for its pause; empty (skip the turn) while another hold exists.
    virtual BusJob tryBusTurn() = 0;
    virtual bool busJobRunning() const = 0;
    // True while a poll's turn holds the bus: it ends after the turn's one request.
    virtual bool busTurnRunning() const = 0;
    // Calls `callback` once the current hold has ended, at once while none exists.
    virtual void whenBusFree(std::function<void()> callback) = 0;
    // True in simulation mode: requests are answered by their canned replies.
    virtual bool simulationMode() const = 0;
    // True while the serial port is open. Without it (and outside simulation mode) nothing reaches the bus: a
    // background poll skips its turn.
    virtual bool portOpen() const = 0;

    // The received frames: a window that takes some registers here, beside the requests it makes.
    virtual FrameSource& frameSource() = 0;
};

}  // namespace qm
