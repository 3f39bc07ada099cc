#pragma once
// The light module as a coding device: the blocks its coding index reads (08, block number) and their checked
// replies, its family's map, the block write (09, block number, data) and the judgement of its acknowledgement,
// and what a simulated module answers.
#include "bus/BusRequester.h"
#include "bus/CodingData.h"
#include "coding/CodingDevice.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

namespace qm::lcm {

inline constexpr int kBlockDataLength = 31;
inline constexpr int kBlockReplyLength = kBlockDataLength + 6;  // D0, length, 3F, A0, block number, data, checksum
inline constexpr int kCannedBlocks = 19;

// The canned replies of simulation mode, as hex text, by block number (empty where none is set).
using CannedBlocks = std::array<QString, kCannedBlocks>;

// The acknowledgement of a block write: "D0 03 3F A0 4C".
const QString& lcmAcknowledgement();

// The read of one block, with its canned reply; its reply has the block's shape (length and number).
BusRequest blockReadRequest(int block, const QString& cannedReply);
// 09: the write command in front of the block number and the block's data.
QByteArray blockWriteCommand();
// 08, the block number.
QByteArray blockReadCommand(int block);

// The 31 data bytes of a block reply. A reply that is not a full block or carries another block number than
// `block` raises, so that a late reply of another block is never taken for this one.
QByteArray blockFromReply(const QByteArray& reply, int block);

// What simulation mode answers: Read sees an LCM_II, Code an LCM_IV (L30).
struct LcmCannedReplies {
    QString readIdentity;
    CannedBlocks readBlocks;
    QString codeIdentity;
    CannedBlocks codeBlocks;
};
LcmCannedReplies defaultCannedReplies();

// The light module answering from `canned` in simulation mode: the blocks of its variant (an unsupported coding
// index raises 0x80040412), its family's map, each block written back and read back; Code writes only what the
// user changed.
coding::CodingDevice lcmDevice(const LcmCannedReplies& canned);

// Raises unless the reply is exactly the acknowledgement: a busy module, a refusal and any other status each
// give their own message (an expected error, number 0); a status 0xA0 reply of another form is not taken either.
void judgeWriteReply(const QByteArray& reply);

}  // namespace qm::lcm
