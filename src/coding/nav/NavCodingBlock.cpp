#include "coding/nav/NavCodingBlock.h"

#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "coding/CodingJob.h"
#include "frame/ByteText.h"
#include "frame/QmError.h"

namespace qm::nav {

namespace {
constexpr int kWidescreenCodes[] = {0, 1, 2, 4, 8};

bool inList(int position, int count, int codedLimit) {
    return position >= 0 && position < count && position < codedLimit;
}

bool vinCodable(const QString& vin) {
    if (vin.size() > kVinLength) return false;
    bool blanks = false;
    for (QChar c : vin) {
        if (c == u' ') {
            blanks = true;
            continue;
        }
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!allowed || blanks) return false;
    }
    return true;
}

// Digits, "+" and blanks, then only zero bytes (the GT pads its numbers with them).
bool numberCodable(const QString& number) {
    if (number.size() > kNumberLength) return false;
    bool zeros = false;
    for (QChar c : number) {
        if (c == QChar(0)) {
            zeros = true;
            continue;
        }
        const bool allowed = (c >= u'0' && c <= u'9') || c == u'+' || c == u' ';
        if (!allowed || zeros) return false;
    }
    return true;
}

// Characters that passed the check are ASCII: one byte each.
QByteArray padded(const QString& text, int length) {
    QByteArray bytes = text.toLatin1().left(length);
    bytes.append(QByteArray(length - bytes.size(), ' '));
    return bytes;
}

// A position a list does not have selects nothing.
int shownPosition(int position, int count) { return position >= 0 && position < count ? position : -1; }
}  // namespace

quint8 Ebyte(const QByteArray& data, int pos) { return ByteAt(data, pos); }

int widescreenCode(int position) {
    if (position >= 0 && position < int(std::size(kWidescreenCodes))) return kWidescreenCodes[position];
    return position;
}

int widescreenPosition(int code) {
    for (int position = 0; position < int(std::size(kWidescreenCodes)); ++position)
        if (kWidescreenCodes[position] == code) return position;
    return -1;
}

bool writtenAt(NavField field, int ci, bool numbers) {
    switch (field) {
    case NavField::None: return false;
    case NavField::Region: return true;
    case NavField::Vin:
    case NavField::Series:
    case NavField::Model:
    case NavField::Assist:
    case NavField::EmergencyCall: return ci >= 2;
    case NavField::ArrivalTime: return ci >= 5;
    case NavField::PositionDisplayOff:
    case NavField::FleetMode: return ci >= 7;
    case NavField::Widescreen: return ci >= 4;
    case NavField::SmscCentre:
    case NavField::SmsNumber:
    case NavField::Hotline: return numbers;
    }
    return false;
}

bool userValue(NavField field, const NavCodingFields& f, const NavCodingFields* shown) {
    if (!shown) return true;
    const NavCodingFields& s = *shown;
    switch (field) {
    case NavField::None: return false;
    case NavField::Region: return f.region != s.region;
    case NavField::Vin: return f.vin != s.vin;
    case NavField::Series: return f.series != s.series;
    case NavField::Model: return f.model != s.model;
    case NavField::Assist: return f.assist != s.assist;
    case NavField::EmergencyCall: return f.emergencyCall != s.emergencyCall;
    case NavField::ArrivalTime: return f.arrivalTime != s.arrivalTime;
    case NavField::PositionDisplayOff: return f.positionDisplayOff != s.positionDisplayOff;
    case NavField::FleetMode: return f.fleetMode != s.fleetMode;
    case NavField::Widescreen: return f.widescreen != s.widescreen;
    case NavField::SmscCentre: return f.smscCentre != s.smscCentre;
    case NavField::SmsNumber: return f.smsNumber != s.smsNumber;
    case NavField::Hotline: return f.hotline != s.hotline;
    }
    return true;
}

NavField firstUncodableField(const NavCodingFields& f, const std::function<bool(NavField)>& checked) {
    const auto bad = [&](NavField field, bool codable) { return !codable && (!checked || checked(field)); };
    if (bad(NavField::Region, inList(f.region, f.regionCount, 256))) return NavField::Region;
    if (bad(NavField::Vin, vinCodable(f.vin))) return NavField::Vin;
    if (bad(NavField::Series, inList(f.series, f.seriesCount, kNibbleValues))) return NavField::Series;
    if (bad(NavField::Model, inList(f.model, f.modelCount, kNibbleValues))) return NavField::Model;
    if (bad(NavField::Widescreen, inList(f.widescreen, f.widescreenCount, kWidescreenCodeCount)))
        return NavField::Widescreen;
    if (bad(NavField::SmscCentre, numberCodable(f.smscCentre))) return NavField::SmscCentre;
    if (bad(NavField::SmsNumber, numberCodable(f.smsNumber))) return NavField::SmsNumber;
    if (bad(NavField::Hotline, numberCodable(f.hotline))) return NavField::Hotline;
    return NavField::None;
}

QByteArray makeCodeNavCmd(const NavCodingFields& f, int ci, const NavBase& base) {
    const auto fromWindow = [&](NavField field) { return writtenAt(field, ci, false) && userValue(field, f, base.shown); };
    if (firstUncodableField(f, fromWindow) != NavField::None) raiseError(err::InvalidPropertyValue);

    const int length = ci >= 4 ? kLongestBlock : ci >= 2 ? 13 : 5;
    const auto blockOf = [length](const QByteArray& bytes) {
        QByteArray block(length, '\0');
        block.replace(1, 3, QByteArray(3, char(0xFF)));
        block.replace(0, qMin(length, int(bytes.size())), bytes.left(length));
        return block;
    };
    QByteArray block = blockOf(base.block);
    const QByteArray shownBytes = base.shownBlock.isEmpty() ? block : blockOf(base.shownBlock);
    // A field's bits: the user's value, or the bytes it was shown from.
    const auto put = [&](NavField field, int at, quint8 mask, quint8 value) {
        if (!writtenAt(field, ci, false)) return;
        const quint8 source = fromWindow(field) ? value : quint8(shownBytes[at]);
        block[at] = char((quint8(block[at]) & ~mask) | (source & mask));
    };
    put(NavField::Region, 0, 0xFF, quint8(f.region));
    const QByteArray vin = fromWindow(NavField::Vin) ? padded(f.vin, kVinLength) : QByteArray(kVinLength, '\0');
    for (int i = 0; i < kVinLength; ++i) put(NavField::Vin, 4 + i, 0xFF, quint8(vin[i]));
    put(NavField::Series, 11, 0x0F, quint8(f.series));
    put(NavField::Model, 11, 0xF0, quint8(f.model << 4));
    const int flagsAt = ci >= 2 ? 12 : 4;
    put(NavField::Assist, flagsAt, 0x01, f.assist ? 0x01 : 0);
    put(NavField::EmergencyCall, flagsAt, 0x02, f.emergencyCall ? 0x02 : 0);
    put(NavField::ArrivalTime, flagsAt, 0x04, f.arrivalTime ? 0x04 : 0);
    put(NavField::PositionDisplayOff, flagsAt, 0x08, f.positionDisplayOff ? 0x08 : 0);
    put(NavField::FleetMode, flagsAt, 0x10, f.fleetMode ? 0x10 : 0);
    put(NavField::Widescreen, 13, 0xFF, quint8(widescreenCode(f.widescreen)));
    return block;
}

QByteArray paddedNumber(const QString& number) {
    if (!numberCodable(number)) raiseError(err::InvalidPropertyValue);
    return padded(number, kNumberLength);
}

QString numberFromReply(const QByteArray& reply) {
    return trimBlanks(QString::fromLatin1(reply.mid(4, qMax(0, reply.size() - 5))));
}

NavCodingFields parseNavReply(const QByteArray& reply, int ci, const NavCodingFields& current) {
    return chain(u"DisplayNavSettings", [&] {
        NavCodingFields f = current;
        if (reply.size() < 6) return f;
        f.region = shownPosition(Ebyte(reply, 5), f.regionCount);
        if (ci >= 2) {
            f.vin = QString::fromLatin1(reply.mid(8, kVinLength));
            if (reply.size() < 15) raiseError(err::InvalidCall);
            const quint8 seriesModel = Ebyte(reply, 16);
            f.series = shownPosition(seriesModel & 0x0F, f.seriesCount);
            f.model = shownPosition(seriesModel >> 4, f.modelCount);
        } else {
            f.vin.clear();
        }
        const quint8 flags = Ebyte(reply, 17);
        f.assist = flags & 0x01;
        f.emergencyCall = flags & 0x02;
        f.arrivalTime = flags & 0x04;
        f.positionDisplayOff = flags & 0x08;
        f.fleetMode = flags & 0x10;
        if (ci >= 4) {
            f.widescreen = shownPosition(widescreenPosition(Ebyte(reply, 18)), f.widescreenCount);
        }
        return f;
    });
}

NavCiStates navStatesForCi(int ci) {
    return {ci >= 2, ci >= 2, ci >= 5, ci >= 7, ci >= 4, ci >= 6};
}

QByteArray readCodingCommand(quint16 offset, int length) {
    QByteArray data;
    data.append(char(kReadCoding));
    data.append(char(offset >> 8));
    data.append(char(offset & 0xFF));
    data.append(char(length));
    return data;
}

QByteArray writeCodingCommand(quint16 offset) {
    QByteArray data;
    data.append(char(kWriteCoding));
    data.append(char(offset >> 8));
    data.append(char(offset & 0xFF));
    return data;
}

BusRequest codingReadRequest(quint16 offset, int length, const QString& cannedReply) {
    BusRequest r = acknowledgedRequest(dev::kGt, readCodingCommand(offset, length), cannedReply);
    r.replyLength = length + 5;
    return r;
}

QByteArray codingReadData(const QByteArray& reply, int length) {
    const int shape = length + 5;
    CheckResponse(reply, shape);
    if (reply.size() != shape) CheckResponse(QByteArray());  // the reply to something else
    return reply.mid(4, length);
}

bool readBackHolds(const QByteArray& reply, int length, const QByteArray& written) {
    return reply.size() == length + 5 && reply.mid(4, written.size()) == written;
}

QString readBackReply(const QByteArray& data) { return builtReadBackReply(dev::kGt, dev::kTester, data); }

}  // namespace qm::nav
