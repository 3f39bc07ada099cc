#pragma once
// The command bytes of the diagnostic requests the tester sends, each named once, and the request data they
// start. Commands only one device knows stay with that device's codec.
#include <QByteArray>

namespace qm::diag {

inline constexpr quint8 kReadIdentity = 0x00;
inline constexpr quint8 kReadFaults = 0x04;   // + 00 the count, 01 the codes
inline constexpr quint8 kClearFaults = 0x05;
inline constexpr quint8 kReadMemory = 0x06;   // + where and how many bytes
inline constexpr quint8 kWriteMemory = 0x07;  // + where, how many bytes, the bytes
inline constexpr quint8 kReadCoding = 0x08;   // + the block (and on some devices where in it)
inline constexpr quint8 kWriteCoding = 0x09;  // + the block and its bytes
inline constexpr quint8 kReadIoStatus = 0x0B;

// Request data: the command byte, then its arguments (each taken as one byte).
template <class... Arguments>
QByteArray command(quint8 commandByte, Arguments... arguments) {
    QByteArray data(1, char(commandByte));
    (data.append(char(arguments)), ...);
    return data;
}

}  // namespace qm::diag
