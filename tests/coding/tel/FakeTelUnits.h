#pragma once
// Telephone units that hold their values and answer as the real ones do: every read gives what the unit holds,
// every write changes it and is echoed. A test sets a unit's state, lets the window read and code it, and looks at
// what the unit holds afterwards. Answer through RecordingRequester::answer.
#include "bus/BusRequester.h"
#include "coding/tel/TcuCodec.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "support/Frames.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace qmtest {

// The hands-free unit at 0xC8. Each value is its bytes after the value's id in a reply.
struct FakeUlf {
    QByteArray identity = hexBytes("C8 0F 3F A0 86 98 75 46 12 06 15 13 25 06 57 76 65");  // 6987546
    QByteArray name;       // the 20-byte name field
    QByteArray passkey;    // four bytes
    QByteArray emergency;  // the number's characters
    QByteArray vr;         // b1 b2 b3
    QByteArray sdv;        // steps, speed, delay

    bool operator==(const FakeUlf&) const = default;

    std::optional<QByteArray> answer(const qm::BusRequest& r) {
        if (r.receiver != 0xC8) return std::nullopt;
        const QByteArray d = r.data;
        if (d == hexBytes("00")) return identity;
        struct Value { quint8 read0, read1, write0; QByteArray FakeUlf::*bytes; };
        const Value values[] = {{0x08, 0x03, 0x09, &FakeUlf::name}, {0x1B, 0x86, 0x1C, &FakeUlf::passkey},
                                {0x1B, 0x85, 0x1C, &FakeUlf::emergency}, {0x08, 0x01, 0x09, &FakeUlf::vr},
                                {0x08, 0x02, 0x09, &FakeUlf::sdv}};
        for (const Value& v : values) {
            if (d.size() < 2 || quint8(d[1]) != v.read1) continue;
            if (d.size() == 2 && quint8(d[0]) == v.read0) return replyToTester(0xC8, 0xA0, d.right(1) + this->*v.bytes);
            if (quint8(d[0]) == v.write0) {
                this->*v.bytes = d.mid(2);
                return replyToTester(0xC8, 0xA0, d.mid(1));  // the echo
            }
        }
        return std::nullopt;
    }
};

inline FakeUlf ulfHolding(const QByteArray& name, const char* passkey, const QByteArray& emergency, const char* vr,
                          const char* sdv) {
    FakeUlf unit;
    unit.name = name;
    unit.passkey = hexBytes(passkey);
    unit.emergency = emergency;
    unit.vr = hexBytes(vr);
    unit.sdv = hexBytes(sdv);
    return unit;
}

// What a ULF coding sends: every value, in its order.
inline std::vector<QByteArray> ulfWrites(const FakeUlf& u) {
    return {hexBytes("09 03") + u.name, hexBytes("1C 86") + u.passkey, hexBytes("1C 85") + u.emergency,
            hexBytes("09 01") + u.vr, hexBytes("09 02") + u.sdv};
}

// The telematics unit at 0xCA (its IMEI answered at 0xC8).
struct FakeTcu {
    int ci = 5;
    QByteArray block;                     // the data of the block read: (00 +) the block bytes
    std::optional<QByteArray> name;       // none: the unit refuses the value (status A2)
    std::optional<QByteArray> emergency;  // the 20 characters; none: a reply too short to hold them
    QByteArray passkey = "1234";
    QByteArray imei = "001010000000001";

    bool operator==(const FakeTcu&) const = default;

    // Part number 9129850 (a TCU of type 3) with the coding index.
    QByteArray identity() const {
        QByteArray frame = hexBytes("CA 0F 3F A0 89 12 98 50 50 05 21 12 18 06 23 34 00");
        frame[9] = char(ci);
        return withFreshChecksum(frame);
    }

    std::optional<QByteArray> answer(const qm::BusRequest& r) {
        const QByteArray d = r.data;
        if (r.receiver == 0xC8) return d == hexBytes("40 23") ? std::optional(replyToTester(0xC8, 0xA0, imei)) : std::nullopt;
        if (r.receiver != 0xCA || d.isEmpty()) return std::nullopt;
        const QByteArray acknowledged = replyToTester(0xCA, 0xA0);
        if (d == hexBytes("00")) return identity();
        if (d == hexBytes("08 00")) return replyToTester(0xCA, 0xA0, block);
        if (d == hexBytes("08 05"))
            return replyToTester(0xCA, 0xA0, hexBytes("05") + (emergency ? *emergency : QByteArray()));
        if (d == hexBytes("40 11")) return replyToTester(0xCA, 0xA0, passkey);
        if (d == hexBytes("40 12")) return replyToTester(0xCA, 0xA0, hexBytes("02 00 00 00 00 01"));
        if (d == hexBytes("40 13")) return name ? replyToTester(0xCA, 0xA0, *name) : replyToTester(0xCA, 0xA2);
        if (d.startsWith(hexBytes("41 13"))) {
            name = d.mid(2);
            return acknowledged;
        }
        if (quint8(d[0]) != 0x09) return std::nullopt;
        // Up to coding index 3 the block goes without its number and no emergency number is written.
        if (ci <= 3) {
            block = d.mid(1);
            return acknowledged;
        }
        if (d.startsWith(hexBytes("09 05"))) {
            emergency = d.mid(2);
            return replyToTester(0xCA, 0xA0, hexBytes("05"));
        }
        if (!d.startsWith(hexBytes("09 00"))) return std::nullopt;
        block = d.mid(1);
        return acknowledged;
    }
};

// The data of the canned TCU block read: 00 and the 29 block bytes.
inline QByteArray cannedTelBlockData() {
    const QByteArray canned = qm::HexToBytes(qm::tcu::canned::block());
    return canned.mid(4, canned.size() - 5);
}
// A value of 20 characters: `text`, NULs after it.
inline QByteArray twenty(const QByteArray& text) { return text + QByteArray(20 - text.size(), '\0'); }

inline FakeTcu tcuHolding(int ci, const QByteArray& block, std::optional<QByteArray> name,
                          std::optional<QByteArray> emergency) {
    FakeTcu unit;
    unit.ci = ci;
    unit.block = block;
    unit.name = std::move(name);
    unit.emergency = std::move(emergency);
    return unit;
}

// What a TCU coding sends for a unit that keeps what it gave: the name (when it gave one), the block, and the
// emergency number (when the layout writes it and the unit gave one).
inline std::vector<QByteArray> tcuWrites(const FakeTcu& u) {
    std::vector<QByteArray> out;
    if (u.name) out.push_back(hexBytes("41 13") + *u.name);
    out.push_back(hexBytes("09") + u.block);
    if (u.ci >= 5 && u.emergency) out.push_back(hexBytes("09 05") + *u.emergency);
    return out;
}

// The telephone window's boxes for the unit named `unit` ("ULF", "TCU"): a Read that ended, and a Code whose every
// value was read back and matched what was written.
inline QString telReadDone(const char* unit) {
    return qm::LoadResString(1630).replace(QStringLiteral("%%"), QLatin1String(unit));
}
inline QString telCodedAndVerified(const char* unit) {
    return qm::LoadResString(1636).replace(QStringLiteral("%%"), QLatin1String(unit)) + QStringLiteral("\r\n\r\n") +
           qm::LoadResString(1637).replace(QStringLiteral("%%"), QLatin1String(unit)) + QStringLiteral("\r\n");
}

}  // namespace qmtest
