#pragma once
// The telephone units as coding devices: the hands-free unit (ULF) and the telematics unit (TCU), each with its
// address, the replies of a sample unit for simulation mode, the reads of its values and the areas a coding
// writes. Code composes the blocks it writes in the window (texts the coding map does not hold). Widget-free.
#include "coding/CodingDevice.h"
#include "coding/tel/TcuCodec.h"
#include "coding/tel/UlfCodec.h"

namespace qm::ulf {

// The places of the unit's values, in the order Read asks them and Code writes them. Read gives the name, the
// passkey and the emergency number as whole replies (their texts have their own forms), the voice-recognition
// block as its four bytes and the volume values as theirs; Code reads the voice-recognition block alone.
inline constexpr int kNameValue = 0;
inline constexpr int kPasskeyValue = 1;
inline constexpr int kEmergencyValue = 2;
inline constexpr int kVrValue = 3;
inline constexpr int kSdvValue = 4;

// A request to the unit, with its reply's shape (the echo of the request's second byte, a fixed length).
BusRequest ulfRequest(const QByteArray& data, const QString& cannedReply);

// The unit: each write echoed and read back, the voice-recognition block written back as Code read it when its
// echo differs.
const coding::CodingDevice& ulfDevice();

// The blocks a coding writes, at their places.
CodingBlocks writtenBlocks(const UlfWrites& writes);

}  // namespace qm::ulf

namespace qm::tcu {

// The places of the unit's values: coding block 00 (without the echoed block number), the name and the
// emergency number (05 and the number). A null name or number is not written.
inline constexpr int kBlockValue = 0;
inline constexpr int kNameValue = 1;
inline constexpr int kEmergencyValue = 2;

// A request to `receiver`; `acknowledgedOnly`: a reply with another status is not taken for it.
BusRequest tcuRequest(quint8 receiver, const QByteArray& data, const QString& cannedReply, bool acknowledgedOnly);
// The read of the emergency number; from coding index 4 on the reply echoes the block number.
BusRequest emergencyRead(int ci);
// The read of an adjustment value: the unit answers a value it does not hold with another status.
BusRequest adjustmentRead(quint8 id, const QString& cannedReply);

// The unit: block 00 read, then the name (when given), the block and the emergency number (when given) each
// written and read back.
const coding::CodingDevice& tcuDevice();

}  // namespace qm::tcu
