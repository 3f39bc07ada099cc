#pragma once
// A record read back the plain way, to hold the viewer's readers against: its line at an offset of the file, and its
// grid cells.
#include "frame/core/Cp1252.h"
#include "viewer/LogIndex.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>

namespace qmtest {

// The line at `offset` of the device, without its line end (CR or LF), at most kMaxLogLineBytes bytes of it, as
// 8-bit text.
inline QString readLogLine(QIODevice& device, qint64 offset) {
    if (!device.seek(offset)) {
        ADD_FAILURE() << "no byte " << offset << " to read a line from";
        return {};
    }
    // Read in growing blocks: most lines are short, and a whole kept length for each would be slow.
    QByteArray head;
    for (qint64 block = 256;; block *= 2) {
        const qint64 wanted = std::min<qint64>(block, qm::kMaxLogLineBytes);
        head = device.peek(wanted);
        const auto end = std::find_if(head.cbegin(), head.cend(), [](char c) { return c == '\r' || c == '\n'; });
        if (end != head.cend() || head.size() < wanted || wanted == qm::kMaxLogLineBytes)
            return qm::fromCp1252(QByteArrayView(head.cbegin(), end));
    }
}

// The bytes up to the last line end: those whose records a log being written holds, its last line waiting for its
// end.
inline QByteArray wholeLines(const QByteArray& bytes) {
    return bytes.first(std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r')) + 1);
}

// The grid cells of columns 1 to 6 of a record.
inline QStringList gridCells(QStringView line, quint8 recordType,
                             const qm::MessageNaming& naming = qm::busMessageNaming()) {
    const qm::LogRecordCells cells = qm::logFileLineCells(line, recordType, naming);
    return QStringList(cells.begin(), cells.end());
}

}  // namespace qmtest
