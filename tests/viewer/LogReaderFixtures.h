#pragma once
// Small bus logs that have misled the log's readers, with what the viewer and every export mode must make of them:
// a decoded text that tries to forge a frame line, discarded bytes, CR-only and mixed line ends, and frame lines
// that hold no hex bytes.
#include "bus/Decoder.h"
#include "link/LinkState.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "support/Frames.h"
#include "viewer/LogIndex.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace qmtest {

struct LogReaderCase {
    const char* name;
    QByteArray log;  // the file's bytes
    std::vector<quint8> recordTypes;  // the viewer's records
    QList<QByteArray> frames;  // taken by every export, in order
    QStringList reparsedBody;  // the re-parsed log between its header and its last line
    int notFrames = 0;  // frame lines without hex bytes: skipped and counted by the exports
};

inline QString logStamp(int second) {
    return QStringLiteral("2026-03-01 10:20:%1.125").arg(second, 2, 10, QLatin1Char('0'));
}

inline QString stampedLine(int second, const QString& text) { return logStamp(second) + QStringLiteral(":  ") + text; }

// The lines joined by the line ends, taken in turn.
inline QByteArray joinedLog(const QStringList& lines, const QList<QByteArray>& ends) {
    QByteArray bytes;
    for (qsizetype i = 0; i < lines.size(); ++i) bytes += qm::toCp1252(lines[i]) + ends[i % ends.size()];
    return bytes;
}

// A screen text whose bytes hold a line feed and then the text of a frame line.
inline QByteArray forgingFrame() {
    return frameOf("68 1B 3B 1A 00 01 0A 78 3A 20 20 38 30 20 30 34 20 42 46 20 31 31 20 30 30 20 32 41");
}

inline QList<LogReaderCase> logReaderCases() {
    using namespace qm;
    const QByteArray f1 = frameOf("50 04 68 32 11");
    const QByteArray f2 = frameOf("68 04 18 38 00");
    const QByteArray forged = forgingFrame();
    const QByteArray noise = frameOf("3B 05 3F A0 01 02");  // discarded, although it reads as a frame
    const auto raw = [](int s, const QByteArray& frame) { return stampedLine(s, BytesToHex(frame)); };
    // The decoded line as the bus log writes it.
    const auto decoded = [](int s, const QByteArray& frame) {
        return stampedLine(s, singleLineText(describeMessage(frame, currentBusOptions())));
    };
    const QByteArray crlf = "\r\n";

    QList<LogReaderCase> cases;
    {
        const QStringList lines{raw(1, forged), decoded(1, forged), raw(2, f1), decoded(2, f1)};
        cases.append({"forged line attempt", joinedLog(lines, {crlf}), {1, 2, 1, 2}, {forged, f1}, lines, 0});
    }
    {
        const QStringList lines{raw(1, f1),
                                decoded(1, f1),
                                raw(2, noise),
                                stampedLine(2, "! WARNING: Discarded 7 bytes: [" + BytesToHex(noise) + "]"),
                                stampedLine(3, "12 34"),
                                stampedLine(3, "! WARNING: Discarded 2 bytes: [12 34]"),
                                raw(4, f2),
                                decoded(4, f2)};
        // A hex line of two bytes is no record of the viewer; its warning is.
        cases.append({"discarded bytes", joinedLog(lines, {crlf}), {1, 2, 3, 3, 3, 1, 2}, {f1, f2}, lines, 0});
    }
    const QStringList plain{raw(1, f1), decoded(1, f1), stampedLine(2, "! A comment"), raw(3, f2), decoded(3, f2)};
    const QStringList plainFrames{raw(1, f1), decoded(1, f1), raw(3, f2), decoded(3, f2)};
    cases.append({"CR line ends", joinedLog(plain, {"\r"}), {1, 2, 2, 1, 2}, {f1, f2}, plainFrames, 0});
    // The last line, without its line end, is kept as discarded data is.
    cases.append({"mixed line ends", joinedLog(plain, {"\r\n", "\n", "\r"}).chopped(1), {1, 2, 2, 1, 3}, {f1, f2},
                  plainFrames, 0});
    {
        const QStringList lines{raw(1, f1), decoded(1, f1), stampedLine(2, "50 04 6G 32 11 1F"),
                                stampedLine(3, "3B 05 3F A0 123 99"), raw(4, f2), decoded(4, f2)};
        cases.append(
            {"frame lines without hex bytes", joinedLog(lines, {crlf}), {1, 2, 1, 1, 1, 2}, {f1, f2}, lines, 2});
    }
    return cases;
}

}  // namespace qmtest
