#pragma once
// Reading the first 256 bytes of a device's memory, 32 bytes per request 06: the requests, the dump window's
// device list, file name and status lines, and the hidden logged read whose replies go only to the bus log.
#include "bus/BusRequester.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class QWidget;

namespace qm::dump {

inline constexpr int kBlockSize = 32;
inline constexpr int kMemorySize = 256;

// Request 06 with the offset to the device; the reply to the tester with status 0xA0.
BusRequest memoryRead(quint8 device, int offset, const QString& cannedReply = {});
// The canned reply of a dump in simulation mode (only the device 0xC8 sends it).
QString simulatedBlockReply();

// "IKE 0x80" for each address 0x00 to 0xFF ("[unknown] 0x04" where the device table has no name), sorted.
QStringList deviceEntries();
// The address an entry names: its last two characters as hex.
quint8 entryAddress(const QString& entry);
// "<folder>/<first four characters of the entry, trimmed>_yyyyMMdd_hhmmss.bin".
QString defaultFileName(const QString& folder, const QString& entry, const QDateTime& at);

// What a dump put into its file.
struct DumpOutcome {
    int saved = 0;  // bytes written
    // Each block whose reply did not carry 32 data bytes: its offset and the bytes it brought. The bytes after
    // it in the file are no longer at their memory offsets.
    QList<std::pair<int, int>> unevenBlocks;
    std::optional<int> unansweredAt;  // the offset whose request got no reply; the dump stopped there
    // Counts one block's bytes as written.
    void add(int offset, int bytes);
};

// "Reading 32 bytes from offset 32    0x0020".
QString readingLine(int offset);
// "256  [0x0100] bytes read and saved to .bin file".
QString savedLine(int bytes, const QString& extension);
// The status line at the end of a dump: the bytes saved, then the short or long blocks by size and offset, then
// the block without reply that stopped it.
QString dumpLine(const DumpOutcome& outcome, const QString& extension);

// A device address typed by the user: one or two hex digits, alone or after "0x" or "h", blanks at both ends
// ignored. None for anything else.
std::optional<quint8> parseDeviceAddress(const QString& text);

// The hidden Tools command: asks for a device and sends the eight reads, whose replies go to the bus log.
void menuToolsReadDeviceData_Click(QWidget* owner, const QString& menuCaption);

}  // namespace qm::dump
