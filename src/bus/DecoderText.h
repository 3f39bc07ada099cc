#pragma once
// Text helpers shared by the command cases of the message decoder, and the one way every case reads its data.
#include "frame/ByteText.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <initializer_list>

namespace qm {

// Display text with the car displays' own codes for the German letters, the degree sign and three symbols
// turned into ordinary characters. The text holds one character per byte (8-bit text), possibly with plain
// ASCII pieces appended; every other character stays as it is.
QString fromBusCharset(QString text);
QString fromBusCharset(const QByteArray& bytes);
// The same text appended to `text`, without a string of its own in between.
void appendFromBusCharset(QString& text, QByteArrayView bytes);

// Name of an on-board computer field; a number without a name reads "OBC_Mode_" and two hex digits.
QString getObcFieldName(quint8 field);


}  // namespace qm

namespace qm::decoder {

// The data bytes of one frame, read by 1-based position. Every read past the end raises 9, so a short or
// garbled frame turns into the decoder's error text instead of reading out of bounds.
class DataBytes {
public:
    explicit DataBytes(const QByteArray& bytes) : bytes_(bytes) {}
    DataBytes(QByteArray&&) = delete;  // keeps a reference: never to a temporary

    int size() const { return int(bytes_.size()); }
    bool isEmpty() const { return bytes_.isEmpty(); }
    const QByteArray& bytes() const { return bytes_; }

    // Byte `pos`.
    quint8 at(int pos) const {
        if (pos < 1 || pos > bytes_.size()) outOfRange();
        return quint8(bytes_[pos - 1]);
    }
    // Big-endian 16-bit word of bytes `pos` and `pos`+1.
    quint16 word(int pos) const { return quint16(at(pos) << 8 | at(pos + 1)); }
    // Raises 9 unless the data hold at least `count` bytes.
    void require(int count) const {
        if (bytes_.size() < count) outOfRange();
    }
    // Bytes `pos` to the end: empty when `pos` is just past the last byte; raises 9 when bytes before `pos`
    // are missing.
    QByteArray from(int pos) const;
    // Up to `count` bytes from `pos`, fewer when the data end earlier; empty when `pos` is past the end.
    QByteArray upTo(int pos, int count) const;

private:
    [[noreturn]] static void outOfRange();
    const QByteArray& bytes_;
};

// One named bit of a bit list.
struct BitName {
    int bit;
    QStringView name;
};

// Appends the name of each bit of `value` that is 1, in the order of the list.
void appendBitNames(QString& text, unsigned value, std::initializer_list<BitName> names);

// Appends `name`, preceded by "," unless the text so far ends with "=".
void appendWithCommaRule(QString& text, QStringView name);

// Appends the pieces in turn (QString, QStringView, QLatin1StringView, QChar or a u"" literal) without building
// temporaries.
template <class... Pieces>
void append(QString& text, const Pieces&... pieces) {
    ((text += pieces), ...);
}

// Appends the number in decimal.
void appendDecimal(QString& text, qint64 value);

// The bytes as characters, one per byte, unchanged (8-bit text).
QString bytesAsText(QByteArrayView bytes);
// The same characters appended to `text`.
void appendBytesAsText(QString& text, QByteArrayView bytes);
// The last two characters of "0" followed by the decimal number: "07", "12", and "23" for 123.
QString twoDigits(int value);
// "s" unless the count is 1.
inline QLatin1StringView pluralS(qint64 count) { return QLatin1StringView(count == 1 ? "" : "s"); }

}  // namespace qm::decoder
