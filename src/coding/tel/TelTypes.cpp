/*
 * Turns a telephone's part number into a position of the unit-type list and supplies the texts
 * that depend on such a position: the caption name and the standard Bluetooth name. A separate
 * function spells out the speed-dependent volume steps as two parallel lists. The functions keep
 * no state, and the part-number tables are compile-time constants.
 */
#include "coding/tel/TelTypes.h"

#include "frame/core/ByteText.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <span>

namespace qm::tel {

namespace {
constexpr std::array<qint32, 15> kUlfNumbers = {6915563, 6931854, 6934552, 6938610, 6934961, 6950089, 6945387, 6955522,
                                               6969268, 6958358, 6987546, 6980130, 9133329, 9145007, 9154358};
constexpr std::array<qint32, 25> kTcuEsnNumbers = {
    6938764, 6945062, 6947308, 6949110, 6978527, 9123190, 6945940, 6952218, 6978528, 9123191, 6978529, 9120844, 6964114,
    6965056, 6963798, 9120843, 9122529, 9132711, 9171721, 9115729, 9166534, 9195455, 9129851, 9181864, 6946993};
constexpr std::array<qint32, 14> kTcuImeiNumbers = {6946991, 6965055, 6964113, 6963758, 9129850, 9127894, 9132712,
                                                   9195454, 9207075, 9181881, 6938763, 6946011, 6978533, 9187926};

struct TypeTable {
    int type;
    std::span<const qint32> numbers;
};
constexpr TypeTable kTables[] = {{kUlf, kUlfNumbers}, {kTcuEsn, kTcuEsnNumbers}, {kTcuImei, kTcuImeiNumbers}};
}  // namespace

int DetermineTELtype(const QString& partNumber) {
    // A double holds these seven-digit numbers exactly, so the == below is a true match; a number
    // in no table gives kUnknownUnit.
    const double number = ValLeadingNumber(partNumber);
    for (const TypeTable& table : kTables)
        for (qint32 n : table.numbers)
            if (double(n) == number) return table.type;
    return kUnknownUnit;
}

QString unitName(int position, bool onChoice) {
    if (position == kUlf) return QStringLiteral("ULF");
    if (isCodedTcu(position) || (onChoice && position == kTcuOther)) return QStringLiteral("TCU");
    return QStringLiteral("???");
}

QString standardName(int position, const QString& vinTail) {
    const QString lastFive = vinTail.right(5);
    if (position == kUlf) return QStringLiteral("BMW ") + lastFive;
    if (isCodedTcu(position)) return QStringLiteral("BM") + lastFive;
    return {};
}

SdvHint sdvHint(int steps, int speedBetween, int delay, int shown) {
    QStringList up;
    QStringList down;
    const auto step = [&](int i) {
        up.append(QString::number(i * speedBetween));
        down.append(QString::number(i * speedBetween - delay));
    };
    // Steps 6, speed 40, delay 10 and shown 4 give first = 3: up reads 40, 80, 120, …, 240 and
    // down 30, 70, 110, …, 230. With nothing left out, first equals steps and the last step is not
    // added twice.
    const int first = steps > std::max(shown, 3) ? std::max(shown, 3) - 1 : steps;
    for (int i = 1; i <= first; ++i) step(i);
    if (first < steps) {
        up.append(kEllipsis);
        down.append(kEllipsis);
        step(steps);
    }
    return {up.join(QStringLiteral(", ")), down.join(QStringLiteral(", "))};
}

}  // namespace qm::tel
