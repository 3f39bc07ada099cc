#pragma once
// The graphics driver GT as a coding device: its coding memory read at offsets (the navigation block at 0x0000
// and, on a GT that has them, the three telematics numbers), each written back as its own area and read back,
// and the navigation computer restarted after the writes so that it takes the new coding. Read Nav reads 32
// bytes of the block, Code Nav the fifteen it writes over. Widget-free: the window adds its texts and steps.
#include "coding/CodingDevice.h"
#include "coding/nav/NavLanguageCoding.h"

namespace qm::nav {

// The places of the GT's blocks.
inline constexpr int kGtBlock = 0;
inline constexpr int kGtFirstNumber = 1;  // the numbers follow in the order of kNumberOffsets

inline constexpr int kReadNavBlockLength = 0x20;
inline constexpr int kCodeNavBlockLength = 0x0F;

const coding::CodingDevice& gtDevice();

// True when the GT of this identity holds the telematics numbers: nav type 2 and a coding index that has them.
bool gtHasNumbers(const DeviceIdentity& identity);

// The GT's language read, with its reply's shape.
BusRequest languageReadRequest();
// The GT's language coding written with these slot bytes and read back by the language read.
CodingArea languageArea(const LanguageSlots& slotBytes);
// The GT's screen mode written with this text (the nine bytes) and read back by the screen-mode read. The GT
// takes long over it: the write waits longer than any other request.
CodingArea screenModeArea(const QByteArray& text);

// A block's bytes as the GT's reply frame (3B, LL, 3F, A0, the bytes, checksum).
QByteArray gtReplyFrame(const QByteArray& data);

}  // namespace qm::nav
