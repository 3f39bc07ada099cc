#pragma once
// Frames for tests, written as hex text; the checksum is worked out here.
#include "bus/Frame.h"
#include "frame/core/ByteText.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

namespace qmtest {

inline QByteArray hexBytes(const char* hex) { return qm::HexToBytes(QString::fromLatin1(hex)); }

// The frame's bytes followed by their checksum.
inline QByteArray frameOf(const char* hexWithoutChecksum) {
    QByteArray frame = hexBytes(hexWithoutChecksum);
    frame.append(char(qm::calcXorChecksum(frame)));
    return frame;
}

// The frame with its length byte (the second) set for its size and its checksum appended.
inline QByteArray withLengthAndChecksum(QByteArray frame) {
    frame[1] = char(frame.size() - 1);
    frame.append(char(qm::calcXorChecksum(frame)));
    return frame;
}

// A device's reply to the tester 0x3F: sender, length, 0x3F, the status byte, the data and the checksum.
inline QByteArray replyToTester(quint8 sender, quint8 status, const QByteArray& data = {}) {
    QByteArray frame;
    frame.append(char(sender)).append(char(0)).append(char(0x3F)).append(char(status)).append(data);
    return withLengthAndChecksum(frame);
}

// The frame with its checksum (the last byte) worked out again, after a byte of it was changed.
inline QByteArray withFreshChecksum(QByteArray frame) {
    frame.chop(1);
    frame.append(char(qm::calcXorChecksum(frame)));
    return frame;
}

// Month and weekday names and number separators as the expected texts are written: English (United States).
class EnglishUsLocale : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

}  // namespace qmtest
