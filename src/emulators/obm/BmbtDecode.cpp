#include "emulators/obm/BmbtDecode.h"

#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"

namespace qm::obm {

namespace {

// Bytes are counted from 1 as the frame's layout gives them; the data ends before the checksum.
struct Reader {
    const QByteArray& f;
    int dataEnd() const { return int(f.size()) - 1; }  // the last data byte's 1-based position
    bool has(int pos) const { return pos >= 1 && pos <= dataEnd(); }
    quint8 at(int pos) const { return quint8(f.at(pos - 1)); }
    // Bytes from `from` to the last data byte.
    QByteArray tail(int from) const { return from > dataEnd() ? QByteArray() : f.mid(from - 1, dataEnd() - from + 1); }
};

QString text(const QByteArray& bytes) { return fromCp1252(bytes); }

// The characters of the bytes above 0x0F, in order.
QByteArray printable(const QByteArray& bytes) {
    QByteArray out;
    for (const char c : bytes)
        if (quint8(c) > 0x0F) out.append(c);
    return out;
}

// Items separated by 0x06, control bytes skipped; the text after the last separator is the last element.
QStringList items(const QByteArray& bytes) {
    QStringList out;
    QByteArray item;
    for (const char c : bytes) {
        if (quint8(c) == 0x06) {
            out.append(text(item));
            item.clear();
        } else if (quint8(c) > 0x0F) {
            item.append(c);
        }
    }
    out.append(text(item));
    return out;
}

int fieldLimit(int field) {
    switch (field) {
    case 0: return 11;
    case 1: return 4;
    case 2: case 4: return 3;
    case 3: case 5: return 5;
    default: return -1;
    }
}

GtResult radioText(const Reader& r) {
    if (!r.has(6)) return Unreadable{};
    const quint8 layout = r.at(5), kind = r.at(6);
    if (layout == 0x62 || layout == 0x40) {
        if (kind == 0x01) {
            if (!r.has(7)) return Unreadable{};
            const int field = r.at(7) & 0x0F;
            if (field > kLastField) return Unreadable{};
            QString t = text(r.tail(8)).trimmed();
            if (field == 2) t.remove(QLatin1Char(' '));
            if (const int limit = fieldLimit(field); limit >= 0) t = t.left(limit);
            return FieldText{field, t};
        }
        if (kind == 0x10 || kind == 0x30) return FieldText{0, text(printable(r.tail(7))).trimmed()};
        return {};
    }
    if (layout == 0x60) {
        if (!r.has(7)) return kind == 0x00 || kind == 0x01 ? GtResult(Unreadable{}) : GtResult();
        const int index = r.at(7) & 0x0F;
        if (kind == 0x00) {
            QStringList shown = items(r.tail(8));
            shown.removeLast();  // text after the last separator is not shown
            return MenuLabelTexts{index, shown};
        }
        if (kind == 0x01) return ChooseItem{index};
    }
    return {};
}

GtResult menuText(const Reader& r) {
    if (!r.has(5)) return Unreadable{};
    if (r.at(5) != 0x60) return {};
    if (!r.has(7)) return Unreadable{};
    const quint8 kind = r.at(6), b7 = r.at(7);
    if (kind == 0x00) return MenuPart{b7 & 0x0F, items(r.tail(8)), (b7 & 0x40) == 0};
    if (kind == 0x01) return ChooseItem{b7 & 0x0F};
    return {};
}


}  // namespace

GtResult decodeGt(const QByteArray& frame) {
    const Reader r{frame};
    if (!r.has(4)) return Unreadable{};
    switch (r.at(4)) {
    case 0x21: return menuText(r);
    case 0x23: case 0xA5: return radioText(r);
    default: return {};
    }
}

std::optional<ClusterText> decodeClusterText(const QByteArray& frame) {
    const Reader r{frame};
    if (!r.has(6) || r.at(4) != 0x24) return std::nullopt;
    const int field = r.at(5);
    if (field > kLastClusterField) return std::nullopt;
    return ClusterText{field, text(r.tail(7))};
}

std::optional<quint8> decodeLedState(const QByteArray& frame) {
    const Reader r{frame};
    if (!r.has(5) || r.at(4) != 0x2B) return std::nullopt;
    return r.at(5);
}

std::optional<NavPosition> decodeNavPosition(const QByteArray& frame, const std::function<QString(int)>& word) {
    const Reader r{frame};
    // D1 is byte 5; the position needs D1 to D13.
    const auto d = [&](int n) { return r.at(4 + n); };
    if (!r.has(4) || r.at(4) != 0xA2 || !r.has(4 + 13)) return std::nullopt;
    // The digits of data byte n (BCD, so they read as decimal), without a leading zero or padded to two.
    const auto hex = [&](int n) { return byteToHex(frame, 4 + n, false); };
    const auto hex2 = [&](int n) { return byteToHex(frame, 4 + n, true); };
    NavPosition p;
    p.latitude = hex(3).rightJustified(3) + QStringLiteral("\u00B0") + hex(4).rightJustified(2) +
                 QLatin1Char('\'') + hex(5).rightJustified(2) + QStringLiteral("\" ") +
                 word(hex2(6).endsWith(QLatin1Char('1')) ? 6 : 5);
    const QString degrees = d(7) != 0 ? hex(7) + hex2(8) : hex(8);
    p.longitude = (degrees + QStringLiteral("\u00B0")).rightJustified(4) + hex(9).rightJustified(2) +
                  QLatin1Char('\'') + hex(10).rightJustified(2) + QStringLiteral("\" ") +
                  word(hex2(11).endsWith(QLatin1Char('1')) ? 7 : 8);
    if (d(1) == 1)
        p.altitude = word(63) + QLatin1Char(' ') + (d(12) != 0 ? hex(12) + hex2(13) : hex(13)) +
                     QLatin1Char('m');
    return p;
}

std::optional<NavLocation> decodeNavLocation(const QByteArray& frame) {
    const Reader r{frame};
    if (!r.has(4) || r.at(4) != 0xA4 || !r.has(4 + 2)) return std::nullopt;
    const quint8 kind = r.at(6);
    if (kind != 1 && kind != 2) return std::nullopt;
    // D3 to Dk-1: the last data byte is not taken.
    QByteArray bytes = r.tail(7);
    bytes.chop(1);
    QString t = CutAtNul(text(bytes));
    if (kind == 1) return NavLocation{NavLocation::Town, t};
    t.chop(1);  // nothing to drop from an empty street
    return NavLocation{NavLocation::Street, t};
}

}  // namespace qm::obm
