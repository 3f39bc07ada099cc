/*
 * Supports reading a device's memory block by block. One part builds the read request, the device
 * list and the default file name, and words the result of a dump from a DumpOutcome that collects
 * the size of each block. The other part is the menu action, which asks for an address, checks it
 * and requests the whole memory range as one bus job.
 */
#include "diagnostics/DeviceDataRead.h"

#include "bus/DeviceAddresses.h"
#include "bus/DiagCommands.h"
#include "bus/DiagRequests.h"
#include "bus/DeviceNames.h"
#include "bus/Reply.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/MessageBoxes.h"
#include "frame/widgets/OneInstanceWindow.h"
#include "frame/core/ProgramState.h"
#include "frame/widgets/WindowHost.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace qm::dump {

namespace {
const QString kCanned = QStringLiteral(
    "C8 22 3F A0 36 39 32 30 31 38 32 31 30 30 38 30 36 31 34 33 31 30 33 30 31 30 38 37 38 38 2E 31 30 30 30 59");

// "; short blocks: 31 bytes at offsets 0, 32; 0 bytes at offset 64", the blocks grouped by their size; empty
// when no block is of that kind.
QString unevenBlocksText(const QList<std::pair<int, int>>& blocks, const QString& kind) {
    // Sizes keep the order in which they first occur, so the groups follow the dump and not the
    // numbers.
    QList<int> sizes;
    for (const auto& block : blocks)
        if (!sizes.contains(block.second)) sizes.append(block.second);
    QStringList groups;
    for (const int size : sizes) {
        QStringList offsets;
        for (const auto& [offset, bytes] : blocks)
            if (bytes == size) offsets.append(QString::number(offset));
        const QString plural = offsets.size() > 1 ? QStringLiteral("s") : QString();
        groups.append(
            QStringLiteral("%1 bytes at offset%2 %3").arg(size).arg(plural, offsets.join(QStringLiteral(", "))));
    }
    // No groups means no text at all, so the caller can append the result unconditionally.
    return groups.isEmpty() ? QString() : QStringLiteral("; %1 blocks: ").arg(kind) + groups.join(QStringLiteral("; "));
}
}  // namespace

BusRequest memoryRead(quint8 device, int offset, const QString& cannedReply) {
    return acknowledgedRequest(device, diag::command(diag::kReadMemory, offset), cannedReply);
}

QString simulatedBlockReply() { return kCanned; }

QStringList deviceEntries() {
    QStringList entries;
    // An int counter is needed: a quint8 would wrap from 255 to 0 and the loop would not end.
    for (int address = 0; address <= 0xFF; ++address) {
        const QString hex = QStringLiteral("0x") + ByteHex(quint8(address));
        QString name = getDeviceName(quint8(address), true, false);
        // A name equal to the hex text means the address has no name of its own; without this the
        // entry would show the number twice.
        if (name == hex) name = QStringLiteral("[unknown]");
        entries.append(name + u' ' + hex);
    }
    // Sorted as text, so the position in the list says nothing about the address; entryAddress has
    // to recover it from the entry.
    entries.sort();
    return entries;
}

// Relies on each entry ending in two hex digits, as deviceEntries builds them: an entry ending in
// "0x7F" gives 127. Text that is not hex gives 0.
quint8 entryAddress(const QString& entry) { return quint8(entry.right(2).toUInt(nullptr, 16)); }

// The name starts with the first four characters of the entry; trimming removes the blank after a
// three-letter device name.
QString defaultFileName(const QString& folder, const QString& entry, const QDateTime& at) {
    return QDir(folder).filePath(entry.left(4).trimmed() + u'_' + at.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                                 QStringLiteral(".bin"));
}

QString readingLine(int offset) {
    return QStringLiteral("Reading 32 bytes from offset %1    %2").arg(offset).arg(HexPadded(quint32(offset), 4));
}

QString savedLine(int bytes, const QString& extension) {
    return QStringLiteral("%1  [%2] bytes read and saved to .%3 file")
        .arg(bytes)
        .arg(HexPadded(quint32(bytes), 4), extension);
}

// Blocks of every size count towards the total, but only those differing from kBlockSize are
// remembered, including empty ones.
void DumpOutcome::add(int offset, int bytes) {
    saved += bytes;
    if (bytes != kBlockSize) unevenBlocks.append({offset, bytes});
}


QString dumpLine(const DumpOutcome& outcome, const QString& extension) {
    QList<std::pair<int, int>> shortBlocks;
    QList<std::pair<int, int>> longBlocks;
    // Full blocks were never added, so whatever is not short must be long.
    for (const auto& block : outcome.unevenBlocks)
        (block.second < kBlockSize ? shortBlocks : longBlocks).append(block);
    const QString line = savedLine(outcome.saved, extension) + unevenBlocksText(shortBlocks, QStringLiteral("short")) +
                         unevenBlocksText(longBlocks, QStringLiteral("long"));
    // Tests whether an offset is present, not its value: a dump unanswered from offset 0 is
    // reported too.
    if (!outcome.unansweredAt) return line;
    return line + QStringLiteral("; no reply from offset %1 (%2) on, the dump stopped")
                      .arg(*outcome.unansweredAt)
                      .arg(HexPadded(quint32(*outcome.unansweredAt), 4));
}

std::optional<quint8> parseDeviceAddress(const QString& text) {
    // One or two hex digits with an optional 0x or h in front: "7f", "h7F" and "0x7F" all give
    // 127, and "10" means 16. "0x100" is refused, so the value fits a quint8.
    static const QRegularExpression form(QStringLiteral("^(?:0[xX]|[hH])?([0-9A-Fa-f]{1,2})$"));
    const QRegularExpressionMatch m = form.match(trimBlanks(text));
    if (!m.hasMatch()) return std::nullopt;
    return quint8(m.captured(1).toUInt(nullptr, 16));
}

void menuToolsReadDeviceData_Click(QWidget* owner, const QString& menuCaption) {
    const QString title = RemoveMenuControlChars(menuCaption);
    runHandler(owner, u"menuToolsReadDeviceData_Click", title, [&] {
        const QString answer = dialogs().inputText(owner, LoadResString(1715), title, QStringLiteral("0x00"));
        // An empty answer ends the action without a message.
        if (answer.isEmpty()) return;
        const std::optional<quint8> device = parseDeviceAddress(answer);
        if (!device) {
            // Typed text never becomes a bus address unchecked.
            MsgBoxApi(owner, LoadResString(1716).replace(QStringLiteral("%%"), singleLineText(answer)),
                      box::OkOnly | box::Exclamation, title);
            return;
        }
        WindowHost& host = windowHost();
        // The loop below drops the replies, so the log is switched on before the first request
        // goes out.
        if (!host.isBusLogOpen()) host.setBusLogging(true);
        BusRequester& link = windowRequester();
        // One job around the whole loop, released also when a request throws and ends the reading
        // early.
        const BusJob hold = link.beginBusJob();
        for (int offset = 0; offset < kMemorySize; offset += kBlockSize) link.request(memoryRead(*device, offset));
    });
}

}  // namespace qm::dump
