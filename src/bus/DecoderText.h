#pragma once
// The buffer every decoded line is written into, text helpers shared by the command cases of the message decoder,
// and the one way every case reads its data.
#include "frame/core/ByteText.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>

namespace qm {

// Text written piece by piece in place: the decoder writes a whole line into one of these and makes a single
// string of it at the end, instead of a string per piece and a copy per join. Short lines stay on the stack;
// appending is inline and only a line longer than the stack part allocates.
class TextBuffer {
public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    qsizetype size() const { return end_ - begin_; }
    bool isEmpty() const { return end_ == begin_; }
    bool endsWith(char16_t c) const { return end_ != begin_ && end_[-1] == c; }
    QStringView view() const { return QStringView(begin_, end_); }
    QString toString() const { return view().toString(); }
    // Drops everything from position `size` on.
    void truncate(qsizetype size) { end_ = begin_ + std::min(size, this->size()); }
    // Removes the blanks (U+0020) at both ends of the text from position `from` on.
    void trimBlanksFrom(qsizetype from);

    // Room for `count` more characters, to be written through the pointer returned.
    char16_t* extend(qsizetype count) {
        if (capEnd_ - end_ < count) grow(count);
        char16_t* at = end_;
        end_ += count;
        return at;
    }

    TextBuffer& operator+=(QStringView s) {
        std::copy_n(s.utf16(), s.size(), extend(s.size()));
        return *this;
    }
    // String literals (u"..."): their length is known without a search for the end.
    template <std::size_t N>
    TextBuffer& operator+=(const char16_t (&literal)[N]) {
        return *this += QStringView(literal, qsizetype(N - 1));
    }
    TextBuffer& operator+=(QLatin1StringView s) {
        char16_t* out = extend(s.size());
        for (const char c : s) *out++ = char16_t(uchar(c));
        return *this;
    }
    TextBuffer& operator+=(char16_t c) {
        *extend(1) = c;
        return *this;
    }
    TextBuffer& operator+=(QChar c) { return *this += c.unicode(); }

private:
    void grow(qsizetype count);

    static constexpr qsizetype kOnStack = 512;
    char16_t stack_[kOnStack];
    std::unique_ptr<char16_t[]> heap_;
    char16_t* begin_ = stack_;
    char16_t* end_ = stack_;
    char16_t* capEnd_ = stack_ + kOnStack;
};

// Display text with the car displays' own codes for the German letters, the degree sign and three symbols
// turned into ordinary characters. The text holds one character per byte (8-bit text), possibly with plain
// ASCII pieces appended; every other character stays as it is.
QString fromBusCharset(QString text);
QString fromBusCharset(const QByteArray& bytes);
// The same text appended to `text`, without a string of its own in between.
void appendFromBusCharset(TextBuffer& text, QByteArrayView bytes);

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
void appendBitNames(TextBuffer& text, unsigned value, std::initializer_list<BitName> names);

// Appends `name`, preceded by "," unless the text so far ends with "=".
void appendWithCommaRule(TextBuffer& text, QStringView name);

// `yes` or `no` by the condition, for appending: the literals' lengths are known without a search for their end.
template <std::size_t N, std::size_t M>
constexpr QStringView either(bool condition, const char16_t (&yes)[N], const char16_t (&no)[M]) {
    return condition ? QStringView(yes, qsizetype(N - 1)) : QStringView(no, qsizetype(M - 1));
}

// Appends the pieces in turn (QString, QStringView, QLatin1StringView, QChar or a u"" literal) without building
// temporaries.
template <class... Pieces>
void append(TextBuffer& text, const Pieces&... pieces) {
    ((text += pieces), ...);
}

// Appends the number in decimal.
void appendDecimal(TextBuffer& text, qint64 value);

// Appends what HexPadded(value, digits) gives for `digits` from 1 to 8: "0x" and the last `digits` hex digits.
void appendHexPadded(TextBuffer& text, quint32 value, int digits);

// Appends the hex text of the bytes between double quotes: "\"3B 05\"".
void appendQuotedHex(TextBuffer& text, QByteArrayView bytes);
// Appends "Data=" and the quoted hex text: the text of data nobody interprets.
void appendDataHex(TextBuffer& text, QByteArrayView bytes);

// The bytes as characters, one per byte, unchanged (8-bit text).
QString bytesAsText(QByteArrayView bytes);
// The same characters appended to `text`.
void appendBytesAsText(TextBuffer& text, QByteArrayView bytes);
// The last two characters of "0" followed by the decimal number: "07", "12", and "23" for 123.
QString twoDigits(int value);
// "s" unless the count is 1.
inline QLatin1StringView pluralS(qint64 count) { return QLatin1StringView(count == 1 ? "" : "s"); }

}  // namespace qm::decoder
