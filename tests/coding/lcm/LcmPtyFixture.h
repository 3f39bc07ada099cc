#pragma once
// The light-module window on the real link, with the light module on a pseudo-terminal: it gives its identity and
// blocks, acknowledges the writes it expects and from then on gives back what was written.
#include "LcmWindowFixture.h"

#include "bus/Frame.h"
#include "coding/CodingJob.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "support/PtyLink.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace qmtest {

inline constexpr quint8 kModule = 0xD0;
inline constexpr quint8 kTester = 0x3F;
inline const QByteArray kAcknowledgement = hexBytes("D0 03 3F A0 4C");

inline QByteArray frameTo(quint8 receiver, const QByteArray& data) {
    return qm::buildSerialPacket(kTester, receiver, data, qm::app::ProtocolIK);
}

// The module's identity with the coding index byte `ci`.
inline QByteArray identityWithCi(quint8 ci) {
    QByteArray frame = qm::HexToBytes(qm::lcm::defaultCannedReplies().readIdentity);
    frame[9] = char(ci);
    return withFreshChecksum(frame);
}

inline QByteArray blockReply(int block, const QByteArray& data) {
    return qm::HexToBytes(qm::builtReadBackReply(kModule, kTester, char(block) + data));
}

// 31 bytes that differ from module to module: every bit pattern shows up somewhere.
inline QByteArray mixedBlock(quint32 seed) {
    QByteArray block(qm::lcm::kBlockDataLength, 0);
    quint32 x = seed * 2654435761u + 12345u;
    for (char& c : block) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return block;
}

// The values every coding control shows, by its key.
inline std::vector<std::string> valuesOf(const qm::lcm::LcmPanel& panel) {
    std::vector<std::string> out;
    for (const auto& [key, v] : panel)
        out.push_back(std::to_string(key.control) + "." + std::to_string(key.index) + ": " + std::to_string(v.check) +
                      " " + std::to_string(v.comboIndex) + " " + v.text.toStdString() + (v.enabled ? "" : " (off)"));
    return out;
}

// The window on the real link, the light module on a pseudo-terminal. The module answers from the bus's thread and
// the reply wait is one it never misses on a loaded machine: only a request it leaves unanswered waits it out.
class LcmOnPty : public LcmWindowTest {
protected:
    LcmOnPty() : LcmOnPty(0) {}
    // A link that sends a request `retries` times again at most.
    explicit LcmOnPty(int retries) : link_({.comTimeoutMs = PtyLink::kAnsweredWaitMs, .retries = retries}) {}
    ~LcmOnPty() override { delete qm::LcmWindow::loaded(); }

    // The module: it gives its identity and `blocks`, acknowledges the writes of `coded` (but for the block
    // `ownWriteReply`, which the test answers itself) and from then on gives back `coded`. A write of other bytes
    // gets no answer.
    void fitModule(quint8 ci, const QList<int>& list, const qm::CodingBlocks& blocks, const qm::CodingBlocks& coded,
                   int ownWriteReply = -1) {
        bus_.answer(frameTo(kModule, hexBytes("00")), identityWithCi(ci), 2);
        for (int b : list) {
            const QByteArray read = frameTo(kModule, QByteArray("\x08", 1) + char(b));
            bus_.answer(read, blockReply(b, blocks[b]), 2, 2);  // the Read, and Code's fresh read
            bus_.answer(read, blockReply(b, coded[b]), 2);
            if (b != ownWriteReply) bus_.answer(writeFrame(b, coded[b]), kAcknowledgement, 2);
        }
    }
    static QByteArray writeFrame(int block, const QByteArray& data) {
        return frameTo(kModule, QByteArray("\x09", 1) + char(block) + data);
    }

    // The blocks the program wrote, by block, in the order written.
    std::vector<std::pair<int, QByteArray>> blocksWritten() const {
        std::vector<std::pair<int, QByteArray>> out;
        const QByteArray& all = bus_.written();
        for (qsizetype at = 0; at + 1 < all.size();) {
            const qsizetype size = quint8(all[at + 1]) + 2;
            const QByteArray frame = all.mid(at, size);
            if (frame.size() > 5 && quint8(frame[2]) == kModule && frame[3] == '\x09')
                out.emplace_back(quint8(frame[4]), frame.mid(5, frame.size() - 6));
            at += size;
        }
        return out;
    }

    // Codes and expects the success box, and exactly the blocks of `list` written, in its order, as `coded`
    // holds them (a write sent again, where retries are allowed and its acknowledgement came late, counts once).
    void expectCodeWrites(qm::LcmWindow& w, const QList<int>& list, const qm::CodingBlocks& coded) {
        dialogs.messages.clear();
        w.Cmd_Code_Click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(qm::LoadResString(1333)))
            << dialogs.messages[0].text.toStdString();
        auto written = blocksWritten();
        written.erase(std::unique(written.begin(), written.end()), written.end());
        ASSERT_EQ(written.size(), size_t(list.size()));
        for (size_t i = 0; i < written.size(); ++i) {
            const auto& [block, data] = written[i];
            EXPECT_EQ(block, list[qsizetype(i)]);
            EXPECT_EQ(qm::BytesToHex(data), qm::BytesToHex(coded.value(block))) << "block " << block;
        }
    }

    PtyLink link_;
    PtyBus& bus_ = link_.bus;
};

}  // namespace qmtest
