// The decoded line of every distinct frame of the real captures, and of made-up frames for every command with a
// decoding, is exactly the line recorded in fixtures/decoded_lines.txt: any change to the decoder's text shows here.
// After a deliberate change of the decoded texts, QUILLMAR_WRITE_DECODED_LINES=1 writes the file anew.
#include "bus/Decoder.h"
#include "bus/DecoderCases.h"
#include "support/Frames.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QSet>

using namespace qm;

namespace {

const QString kLinesFile = QStringLiteral(QUILLMAR_SOURCE_DIR "/tests/bus/fixtures/decoded_lines.txt");
constexpr quint8 kTester = 0x3F;

// Control characters, the C1 range, surrogates, line separators and the backslash as \xHHHH: one line per frame,
// valid UTF-8 whatever the decoder wrote.
QString escaped(const QString& text) {
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == u'\\' || c.isSurrogate() || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\x%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// A fixed pseudo-random byte sequence, the same on every platform.
class ByteSequence {
public:
    quint8 next() {
        state_ = state_ * 1664525u + 1013904223u;
        return quint8(state_ >> 24);
    }

private:
    quint32 state_ = 12345;
};

// An I/K frame: sender, length, receiver, command, data, checksum.
QByteArray ikFrame(quint8 sender, quint8 receiver, quint8 command, const QByteArray& data) {
    QByteArray frame;
    frame.append(char(sender)).append(char(0)).append(char(receiver)).append(char(command)).append(data);
    return qmtest::withLengthAndChecksum(frame);
}

QByteArray randomBytes(ByteSequence& random, int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) bytes.append(char(random.next()));
    return bytes;
}

// The frames in the order of their first appearance, each once.
QList<QByteArray> framesToDecode() {
    QList<QByteArray> frames;
    // The messy capture walked by its length bytes also gives the frames its inserted text makes up.
    for (const char* file : {"ibus/BMW_IBUS_1.bin", "ibus/BMW_IBUS_3.bin", "ibus/BMW_IBUS_MESSY.bin"}) {
        const QList<QByteArray> capture = qmtest::captureFrames(qmtest::readTestData(file));
        EXPECT_FALSE(capture.isEmpty()) << file;
        frames += capture;
    }
    ByteSequence random;
    for (int command = 0; command < 256; ++command) {
        if (!decoder::findCase(quint8(command))) continue;
        for (const int size : {1, 4, 12}) {
            quint8 sender = random.next(), receiver = random.next();
            if (sender == kTester) ++sender;
            if (receiver == kTester) ++receiver;
            frames.append(ikFrame(sender, receiver, quint8(command), randomBytes(random, size)));
        }
    }
    // Diagnostic requests and replies, and a few D-Bus frames (receiver, length, command, data, checksum).
    for (const int command : {0x00, 0x02, 0x04, 0x06, 0x08, 0x0B, 0x14, 0x1C, 0x40, 0x90, 0xA0, 0xA1, 0xA2})
        for (const int size : {1, 2, 4, 9}) {
            frames.append(ikFrame(kTester, 0x80, quint8(command), randomBytes(random, size)));
            frames.append(ikFrame(0x80, kTester, quint8(command), randomBytes(random, size)));
            QByteArray dbus;
            dbus.append(char(0x12)).append(char(size + 3)).append(char(command)).append(randomBytes(random, size - 1));
            dbus.append(char(calcXorChecksum(dbus)));
            frames.append(dbus);
        }
    frames.append(qmtest::hexBytes("1C 03 A0"));  // the shortest D-Bus frame
    frames.append(qmtest::hexBytes("1C 00 1C"));  // too short for either form
    frames.append(ikFrame(0x1C, 0x1C, 0x1C, QByteArray(1, '\0')));

    QList<QByteArray> distinct;
    QSet<QByteArray> seen;
    for (const QByteArray& f : frames)
        if (!seen.contains(f)) {
            seen.insert(f);
            distinct.append(f);
        }
    return distinct;
}

// The decoded line, or "raises" and the error number.
QString lineOf(const QByteArray& frame, const BusOptions& options) {
    try {
        return escaped(describeMessage(frame, options));
    } catch (const QmError& e) {
        return QStringLiteral("raises ") + QString::number(e.number());
    }
}

// "hex text" with the default options; a line with "/x" after the hex (expert mode) or "/k" (the K1200 window
// open) follows where that option changes the text.
QStringList decodedLines() {
    QStringList lines;
    for (const QByteArray& frame : framesToDecode()) {
        const QString hex = QString::fromLatin1(frame.toHex().toUpper());
        const QString plain = lineOf(frame, BusOptions{});
        lines.append(hex + u' ' + plain);
        BusOptions expert;
        expert.expertMode = true;
        BusOptions k1200;
        k1200.k1200Open = true;
        if (const QString text = lineOf(frame, expert); text != plain) lines.append(hex + QStringLiteral("/x ") + text);
        if (const QString text = lineOf(frame, k1200); text != plain) lines.append(hex + QStringLiteral("/k ") + text);
    }
    return lines;
}

}  // namespace

class DecodedLines : public qmtest::EnglishUsLocale {};

TEST_F(DecodedLines, EveryFrameDecodesToItsRecordedLine) {
    const QStringList lines = decodedLines();
    if (qEnvironmentVariableIntValue("QUILLMAR_WRITE_DECODED_LINES") == 1) {
        QFile out(kLinesFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << kLinesFile.toStdString();
        out.write(lines.join(u'\n').toUtf8() + '\n');
        GTEST_SKIP() << "written anew: " << kLinesFile.toStdString();
    }
    QFile in(kLinesFile);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << kLinesFile.toStdString();
    QStringList recorded = QString::fromUtf8(in.readAll()).split(u'\n');
    if (!recorded.isEmpty() && recorded.last().isEmpty()) recorded.removeLast();
    ASSERT_EQ(lines.size(), recorded.size());
    for (qsizetype i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], recorded[i]) << "line " << i + 1;
}
