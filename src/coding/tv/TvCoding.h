#pragma once
// The TV module as a coding device: its two coding bytes on the shared coding map (six settings, each one bit),
// what a simulated module answers, the read (memory 03 00 00 00, two bytes) and the write that puts both bytes
// back. Code writes every setting as the window shows it; every other bit goes back as the module holds it.
#include "bus/BusRequester.h"
#include "bus/DeviceAddresses.h"
#include "coding/CodingDevice.h"

#include <QByteArray>
#include <QString>

namespace qm {

enum class TvSetting { EnableWhenMoving, EnableTeletextWhenMoving, TVclock, BackupCam, HideWithHandbrake,
                       CountryVersionUSA };

// The key of a setting's control on the map.
constexpr ControlKey tvControl(TvSetting s) { return {int(s), 0}; }

// The two bytes as block 0: a set bit is a checked box (or the backup camera list's second item).
const coding::CodingMapTable& tvMap();
const coding::CodingDevice& tvDevice();

// The read request (memory 03 00 00 00, two bytes; only a reply of seven bytes answers it) and the write request
// with the two new bytes.
BusRequest tvReadRequest(const QString& cannedReply);
QByteArray tvWriteCommand();
QByteArray tvReadCommand();
// Names the coding value that the read and the write ask about (BusRequest::valueId).
QByteArray tvCodingValueId();

// The two coding bytes of a read reply; a reply that is not exactly the seven bytes of an acknowledged read
// raises (errResponseTooShort), so no checksum or stray byte ever becomes coding data.
QByteArray tvCodingBytes(const QByteArray& reply);

}  // namespace qm
