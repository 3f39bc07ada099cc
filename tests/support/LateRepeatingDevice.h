#pragma once
// A window against a device on a pseudo-terminal that answers late and repeats: every request is answered a while
// after the device heard it, past the reply wait of 300 ms, so that where retries are allowed a request goes out
// again and each attempt gets a reply of its own; and every reply the device sent goes out once more right after
// the echo of the program's next request, where that request waits for its own answer. The device answers from a
// fixed table and so holds the same afterwards whatever happens: Read then Code with no change may write only the
// table's writes, which carry what the device holds.
//
// The rows: each device at three delays (just past the wait, well past it, two waits) with ComRetries 0, 1 and 2.
// The device runs in the bus's own thread; the test waits for the window's boxes, never for a time.
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "support/RepeatingDeviceTest.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace qmtest {

// One request as the program puts it on the bus, and the device's reply.
struct Exchange {
    QByteArray request;
    QByteArray reply;
};

inline constexpr int kLateReplyMs[] = {320, 450, 600};
inline constexpr int kLateComRetries[] = {0, 1, 2};

using LateRow = std::tuple<int, int>;  // the device's delay in ms, ComRetries

class LateRepeatingDeviceTest : public RepeatingDeviceTest, public ::testing::WithParamInterface<LateRow> {
protected:
    // The program's default reply wait, which the device's answers come after.
    static constexpr int kReplyWaitMs = 300;

    LateRepeatingDeviceTest() : RepeatingDeviceTest(std::get<1>(GetParam()), kReplyWaitMs) {}

    int delayMs() const { return std::get<0>(GetParam()); }

    // The device answers every request of `table`, each time it is asked, `delayMs()` later with its reply, and
    // sends that reply again right after the echo of the next frame the program writes after it.
    void deviceAnswers(const std::vector<Exchange>& table) {
        for (const Exchange& e : table) {
            bus().answer(e.request, PtyBus::Reply{.bytes = e.reply, .delayMs = delayMs(),
                                                  .repeat = PtyBus::RepeatWhen::AfterNextEcho});
            table_.push_back(e.request);
        }
    }

    // Every frame the program wrote that is no request of the table, as hex text: a write of bytes the device
    // did not hold, or a request the table lacks.
    std::vector<std::string> framesNotInTheTable() const {
        std::vector<std::string> out;
        const QByteArray bytes = link_.bus.written();
        for (qsizetype at = 0; at + 1 < bytes.size();) {
            const QByteArray frame = bytes.mid(at, quint8(bytes[at + 1]) + 2);
            if (std::find(table_.begin(), table_.end(), frame) == table_.end())
                out.push_back(qm::BytesToHex(frame).toStdString());
            at += frame.size();
        }
        return out;
    }

    // The plain message of a device that gave no answer.
    static bool isNoResponse(const QString& text) { return text.startsWith(qm::LoadResString(10001)); }

private:
    std::vector<QByteArray> table_;
};

// Every delay with every ComRetries, and a row's name.
inline auto lateRows() {
    return ::testing::Combine(::testing::ValuesIn(kLateReplyMs), ::testing::ValuesIn(kLateComRetries));
}
inline std::string lateRowName(const ::testing::TestParamInfo<LateRow>& info) {
    return "Late" + std::to_string(std::get<0>(info.param)) + "ms_ComRetries" + std::to_string(std::get<1>(info.param));
}

}  // namespace qmtest
