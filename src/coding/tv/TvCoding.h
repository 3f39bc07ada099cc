#pragma once
// The TV module's two coding bytes as data: six settings, each one bit of one byte, used both to show the bytes
// and to build the bytes to write. Every other bit is written back as the module holds it.
#include "bus/BusRequester.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <span>

namespace qm {

enum class TvSetting { EnableWhenMoving, EnableTeletextWhenMoving, TVclock, BackupCam, HideWithHandbrake,
                       CountryVersionUSA };
inline constexpr int kTvSettingCount = 6;

struct TvBit {
    TvSetting setting;
    const char* control;
    int byte;  // 0 the first coding byte, 1 the second
    quint8 mask;
};

// The bits in the order the controls are filled.
std::span<const TvBit> tvBits();

// A set bit means a checked box (or the combo box's second item).
using TvSettings = std::array<bool, kTvSettingCount>;

TvSettings tvSettingsOf(const QByteArray& codingBytes);
// `old` with the six settings put in; every other bit kept.
QByteArray tvBytesWithSettings(const QByteArray& old, const TvSettings& settings);

// The read request (memory 03 00 00 00, two bytes; only a reply of seven bytes answers it) and the write request
// with the two new bytes.
BusRequest tvReadRequest(const QString& cannedReply);
QByteArray tvWriteCommand();
QByteArray tvReadCommand();

// The two coding bytes of a read reply; a reply that is not exactly the seven bytes of an acknowledged read
// raises (errResponseTooShort), so no checksum or stray byte ever becomes coding data.
QByteArray tvCodingBytes(const QByteArray& reply);

}  // namespace qm
