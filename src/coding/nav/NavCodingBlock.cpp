#include "coding/nav/NavCodingBlock.h"

#include "bus/DeviceAddresses.h"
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

void refuseUncodable(const NavCodingFields& fields) {
    if (firstUncodableField(fields) != NavField::None) raiseError(err::InvalidPropertyValue);
}

// Characters that passed the check are ASCII: one byte each.
QByteArray padded(const QString& text, int length) {
    QByteArray bytes = text.toLatin1().left(length);
    bytes.append(QByteArray(length - bytes.size(), ' '));
    return bytes;
}

void checkPosition(int position, int count) {
    if (position < 0 || position >= count) raiseError(err::InvalidPropertyValue);
}
}  // namespace

quint8 Ebyte(const QByteArray& data, int pos) { return ByteAt(data, pos); }

int widescreenCode(int position) {
    if (position >= 0 && position < int(std::size(kWidescreenCodes))) return kWidescreenCodes[position];
    return position;
}

int widescreenPosition(int code) {
    if (code == 4) return 3;
    if (code == 8) return 4;
    return code;
}

NavField firstUncodableField(const NavCodingFields& f) {
    if (!inList(f.region, f.regionCount, 256)) return NavField::Region;
    if (!vinCodable(f.vin)) return NavField::Vin;
    if (!inList(f.series, f.seriesCount, 16)) return NavField::Series;
    if (!inList(f.model, f.modelCount, 16)) return NavField::Model;
    if (!inList(f.widescreen, f.widescreenCount, int(std::size(kWidescreenCodes)))) return NavField::Widescreen;
    if (!numberCodable(f.smscCentre)) return NavField::SmscCentre;
    if (!numberCodable(f.smsNumber)) return NavField::SmsNumber;
    if (!numberCodable(f.hotline)) return NavField::Hotline;
    return NavField::None;
}

QByteArray makeCodeNavCmd(const NavCodingFields& f, int ci) {
    refuseUncodable(f);
    QByteArray block;
    block.append(char(f.region));
    block.append(QByteArray(3, char(0xFF)));
    quint8 flags = 0;
    if (ci >= 2) {
        block.append(padded(f.vin, kVinLength));
        block.append(char(f.series + 16 * f.model));
        flags |= (f.assist ? 0x01 : 0) | (f.emergencyCall ? 0x02 : 0);
    }
    if (ci >= 5 && f.arrivalTime) flags |= 0x04;
    if (ci >= 7) flags |= (f.positionDisplayOff ? 0x08 : 0) | (f.fleetMode ? 0x10 : 0);
    block.append(char(flags));
    if (ci >= 4) block.append(char(widescreenCode(f.widescreen)));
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
        f.region = Ebyte(reply, 5);
        checkPosition(f.region, f.regionCount);
        if (ci >= 2) {
            f.vin = QString::fromLatin1(reply.mid(8, kVinLength));
            if (reply.size() < 15) raiseError(err::InvalidCall);
            const quint8 seriesModel = Ebyte(reply, 16);
            f.series = seriesModel & 0x0F;
            f.model = seriesModel >> 4;
            checkPosition(f.series, f.seriesCount);
            checkPosition(f.model, f.modelCount);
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
            f.widescreen = widescreenPosition(Ebyte(reply, 18));
            checkPosition(f.widescreen, f.widescreenCount);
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

QString readBackReply(const QByteArray& data) { return builtReadBackReply(dev::kGt, dev::kTester, data); }

}  // namespace qm::nav
