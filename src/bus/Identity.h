#pragma once
// The identity a bus device reports on diagnostic request 00: part number, indices, production date and supplier.
#include <QByteArray>
#include <QString>

#include <utility>

namespace qm {

struct DeviceIdentity {
    quint8 Address = 0;     // the device that answered (0x3F when a D-Bus request was decoded)
    QString ShortName;      // exactly four characters
    QString LongName;
    QString PartNumber;     // empty: the reply carried no identity
    QString HW;             // the five indices are exactly two characters each
    QString SW;
    QString CI;             // coding index: selects the coding variant
    QString DI;
    QString BI;
    QString Week;
    QString Year;
    QString Supplier;       // supplier code, see getSupplierName
    QString CN;
    QString MI;
    QString Extra1;         // engine and transmission units (0x12, 0x32) carry these instead of CN and MI
    QString Extra2;
    QString ShortIdText;    // the text of a 7-byte identity
    QByteArray RawData;     // the reply's data bytes

    bool operator==(const DeviceIdentity&) const = default;
};

// The data lengths of an identity reply that DecodeIdentity reads: ASCII from kIdentityAsciiMinLength bytes, binary
// from kIdentityBinaryLengths.first to .second, a short text of kIdentityShortLength.
inline constexpr int kIdentityAsciiMinLength = 31;
inline constexpr std::pair<int, int> kIdentityBinaryLengths{12, 14};
inline constexpr int kIdentityShortLength = 7;

// The identity in a reply frame of either form, checksum included. Data of 31 bytes or more are read as ASCII,
// 12 to 14 bytes as binary, 7 bytes as a short text; any other length gives names and RawData only. An empty
// reply gives the cleared record. Errors are passed on with the reply's hex text.
DeviceIdentity DecodeIdentity(const QByteArray& reply);

// One line of the identity: style 0 (part number, HW, SW, CI, date), 1 (also DI and BI) or 2 (supplier first,
// date on a second line). "--" for no identity.
QString formatIdentity(const DeviceIdentity& identity, int style);

// The coding index read as a decimal number from its leading digits: CI "16" gives 16, "5C" gives 5, "1A" gives 1,
// and no digits give 0. Coding windows pick a device's variant, generation or layout by it.
int codingIndexNumber(const DeviceIdentity& identity);

// Generation of a navigation computer: 0, 1 or 2, from its part number or else its coding index.
// `replyLength` is accepted for the callers' sake and does not change the result.
int NavType(const DeviceIdentity& identity, int replyLength = 0);

// Empties the part number and supplier and resets the indices, week and year; returns the record.
DeviceIdentity& clearIdentity(DeviceIdentity& identity);

}  // namespace qm
