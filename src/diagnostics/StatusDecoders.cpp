/*
 * Asks the navigation computer, the engine control and the radio for their status and turns each
 * reply into labelled lines. A get function sends the request, along with a canned reply for
 * simulation, and passes the answer to its decoder. The decoder first takes a verdict on the reply
 * and returns that text unless the data may be read. Fields are then fetched by data byte number
 * with a bounds check, so a reply that is too short raises an error and no partly decoded text is
 * returned. The decoders expect the I/K frame form, in which the status is the fourth byte.
 */
#include "diagnostics/StatusDecoders.h"

#include "bus/DeviceAddresses.h"
#include "bus/DeviceNames.h"
#include "bus/DiagRequests.h"
#include "bus/Frame.h"
#include "bus/NumberFormat.h"
#include "bus/Reply.h"
#include "bus/SupplierFault.h"
#include "diagnostics/ScanTexts.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/QmError.h"
#include "frame/core/Rounding.h"

#include <QLocale>
#include <QStringList>

namespace qm {

namespace {

QString resText(int id) { return LoadResString(id); }

// Data byte n is the reply's byte n + 4; the checksum is no data. A field past the data raises 5.
quint8 dataByte(const QByteArray& reply, int n) {
    // Data bytes count from 1 and pos counts the reply's bytes from 1 as well, hence the pos - 1
    // below. A reply of 5 bytes has no data: n = 1 gives pos 5, which is the checksum, and raises.
    const int pos = n + 4;
    if (n < 1 || pos > reply.size() - 1)
        raiseError(err::InvalidCall, QString(), QStringLiteral("dataByte"));
    return quint8(reply.at(pos - 1));
}

// The 16-bit field at data byte n, big-endian and unsigned.
quint16 dataWord(const QByteArray& reply, int n) {
    // The first byte is the high one: 0x12 0x34 gives 0x1234, which is 4660.
    return quint16((dataByte(reply, n) << 8) | dataByte(reply, n + 1));
}

// Data bytes from..to as the leading decimal number of their text, blanks trimmed.
QString numberText(const QByteArray& reply, int from, int to) {
    // The bytes are characters, not binary values: '0' '0' '7' prints as 7, because the text is
    // turned into a number and back.
    QByteArray chars;
    for (int n = from; n <= to; ++n) chars.append(char(dataByte(reply, n)));
    return QString::number(clampedWhole<qint64>(ValLeadingNumber(QString::fromLatin1(chars).trimmed())));
}

// Entry `index` of a "!"-separated list text, trimmed; past its last entry raises 9.
QString listEntry(int listTextId, int index) {
    // Entries count from 0: in "a!b!c" index 2 is "c" and index 3 raises. The indexes passed in
    // are reply bytes and so never negative.
    const QStringList entries = resText(listTextId).split(QLatin1Char('!'));
    if (index >= entries.size())
        raiseError(err::SubscriptOutOfRange, QString(), QStringLiteral("listEntry"));
    return entries[index].trimmed();
}

// A label written with a leading apostrophe in the language file (it keeps the "+" of a value) loses it.
QString labelText(int id) {
    QString label = resText(id);
    if (label.startsWith(QLatin1Char('\''))) label.remove(0, 1);
    return label;
}

// The verdict on a reply before its data are decoded; empty when the data are to be decoded (status 0xA0 only).
QString replyVerdict(const QByteArray& reply, quint8 device) {
    if (reply.isEmpty()) return resText(20) + kCrLf;
    // A reply this short has no status byte to read at index 3.
    if (reply.size() < 4) return QStringLiteral("Device sent an unexpected response") + kCrLf;
    const quint8 status = quint8(reply.at(3));
    switch (status) {
    // The empty text is the signal to go on, so every other case has to return some text.
    case diag::kAcknowledged: return {};
    case diag::kBusy: return resText(22) + kCrLf;
    case diag::kNotAcknowledged: return resText(23) + kCrLf;
    case diag::kParameterError:
        // Only the engine control has its own wording here; other devices leave the switch and get
        // the status code's general name.
        if (device == dev::kEngine)
            return QStringLiteral("Parameter error. Device does not understand the Quillmar command") + kCrLf;
        break;
    default: break;
    }
    // Any other status is an error reply: its data are no live values.
    return getDiagCommandName(status) + kCrLf;
}

// Each navigation item has a test result byte besides its value, and the line shows the result
// first, as in "label OK, value".
QString navLine(const QByteArray& reply, int labelId, int resultByte, const QString& value) {
    return labelText(labelId) + QLatin1Char(' ') + NavIOTestStatus(dataByte(reply, resultByte)) +
           QStringLiteral(", ") + value + kCrLf;
}

// As many decimals as the value needs, in the user's locale: 4986 gives 4.986, 12000 gives 12.
QString volts(quint16 millivolts) {
    return QLocale().toString(millivolts / 1000.0, 'f', QLocale::FloatingPointShortest) + QStringLiteral(" V");
}

QString temperatureLine(const QString& label, quint8 rawByte) {
    // The raw byte is the temperature plus 48, which leaves room for frost: 128 is 80 °C and 176
    // °F, while 0 is -48 °C.
    const int celsius = int(rawByte) - 48;
    return label + QString::number(celsius) + QStringLiteral(" \u00B0C     ") +
           formatNumber(double(convCtoF(float(celsius))), u"#,###.0") + QStringLiteral(" \u00B0F") + kCrLf;
}

// Formats a numeric identity field with `pattern`; any other text stays as it is.
QString numericOr(const QString& value, QStringView pattern) {
    const QString trimmed = value.trimmed();
    bool ok = false;
    const qlonglong number = trimmed.toLongLong(&ok);
    // A negative number does not take the pattern and is returned as it came, blanks included.
    return ok && number >= 0 ? formatNumber(double(number), pattern) : value;
}

}  // namespace

QString NavIOTestStatus(quint8 status) {
    switch (status) {
    case 0: return QStringLiteral("OK");
    case 1: return QStringLiteral("Faulty");
    case 2: return QStringLiteral("No test result");
    case 3: return QStringLiteral("No test possible");
    case 255: return QStringLiteral("Diagnosis software error");
    // A code without a meaning listed here stays readable by its number: 7 gives "Result_7".
    default: return QStringLiteral("Result_") + QString::number(status);
    }
}

float convCtoF(float degC) { return 9.0f / 5.0f * degC + 32.0f; }

QString decodeNavStatus(const QByteArray& reply) {
    // The verdict comes before the first field is read, so that a busy or error reply gives its
    // own message and not an error about missing data.
    const QString verdict = replyVerdict(reply, dev::kNavComputer);
    if (!verdict.isEmpty()) return verdict;
    const auto word = [&](int n) { return QString::number(dataWord(reply, n)); };
    QString s;
    // The second number is the data byte with the test result, and the value follows it: here
    // result 1 with words at 2 and 4, next result 6 with a word at 7, and so on up to the word at
    // 28. A complete reply therefore needs at least 29 data bytes, 34 bytes in all.
    s += navLine(reply, 3219, 1,
                 resText(3220) + QLatin1Char(' ') + word(2) + QStringLiteral(", ") + resText(3221) + QLatin1Char(' ') +
                     word(4) + QLatin1Char(' ') + resText(3222));
    s += navLine(reply, 3223, 6, word(7) + QStringLiteral(" mV"));
    s += navLine(reply, 3224, 9, volts(dataWord(reply, 10)));
    s += navLine(reply, 3225, 12, volts(dataWord(reply, 13)));
    s += navLine(reply, 3226, 15, volts(dataWord(reply, 16)));
    // The value byte picks an entry of the list text; a value past the list raises an error and
    // ends the decoding.
    s += navLine(reply, 3227, 18, listEntry(3228, dataByte(reply, 19)));
    s += navLine(reply, 3229, 20, listEntry(3230, dataByte(reply, 21)));
    // The unit's temperature is signed: below 0 °C it is no huge number.
    s += navLine(reply, 3231, 22, QString::number(qint16(dataWord(reply, 23))) + QStringLiteral("\u00B0C"));
    s += navLine(reply, 3232, 25, listEntry(3233, dataByte(reply, 26)));
    const quint16 v = dataWord(reply, 28);
    // The values 0 to 13 have texts of their own, 3235 to 3248; from 14 on all share 3249. A value
    // of 2 takes 3237, and 20 takes 3249 with its placeholder replaced by "20".
    const QString count = resText(v < 15 ? 3235 + v : 3249).replace(QStringLiteral("\u00A7\u00A7"), QString::number(v));
    s += navLine(reply, 3234, 27, count);
    return s;
}

QString decodeDMEStatus(const QByteArray& reply) {
    const QString verdict = replyVerdict(reply, dev::kEngine);
    if (!verdict.isEmpty()) return verdict;
    QString s;
    // The byte holds tenths of a volt: 138 shows as 13.8 V.
    s += QStringLiteral("Battery Volts:   ") + formatNumber(dataByte(reply, 20) / 10.0, u"###.0") +
         QStringLiteral(" V") + kCrLf + kCrLf;
    // Unsigned: a high engine speed is no overflow.
    const unsigned rpm = unsigned(dataByte(reply, 1)) * 256u + dataByte(reply, 2);
    // The first data byte is the high one: 0x0C 0x1C is 12 * 256 + 28 = 3100.
    s += QStringLiteral("Engine Speed:   ") + QString::number(rpm) + QStringLiteral(" RPM") + kCrLf;
    s += temperatureLine(QStringLiteral("Intake Air Temperature:   "), dataByte(reply, 8));
    s += temperatureLine(QStringLiteral("Coolant Temperature:   "), dataByte(reply, 9));
    // Data byte 36 is the last one used, so the reply needs at least 41 bytes. This field is read
    // after the others, but a missing one still discards the lines already built.
    s += temperatureLine(QStringLiteral("Oil Temperature:   "), dataByte(reply, 36)) + kCrLf;
    s += QStringLiteral("The author is still working on adding new features here.") + kCrLf;
    s += QStringLiteral("You can help by sending me the log file of your car showing the DME data being read by "
                        "Quillmar.") +
         kCrLf;
    s += QStringLiteral("Thanks!") + kCrLf;
    return s;
}

QString decodeRadioStatus(const QByteArray& reply) {
    const QString verdict = replyVerdict(reply, dev::kRadio);
    if (!verdict.isEmpty()) return verdict;
    const quint8 b1 = dataByte(reply, 1);
    const quint8 b2 = dataByte(reply, 2);
    QString s;
    s += resText(3207) + QLatin1Char(' ') + resText(isBitSet(b1, 0) ? 3208 : 3209) + QLatin1Char(' ') + kCrLf;
    s += resText(3210) + QLatin1Char(' ') + resText(isBitSet(b1, 6) ? 3211 : 3212) + QLatin1Char(' ') + kCrLf;
    // The number is spread over b1: bits 4 and 5 give 0 to 3, bit 3 adds 4, and counting starts at
    // 1, so the result is 1 to 8. For b1 = 0x28 it is 2 + 4 + 1 = 7.
    const int gal = ((b1 >> 4) & 3) + (isBitSet(b1, 3) ? 4 : 0) + 1;
    s += resText(3213) + QLatin1Char(' ') + QString::number(gal) + kCrLf;
    const int h = b2 >> 4;
    const QString sign = h == 0 ? QString() : (isBitSet(h, 3) ? QStringLiteral("+") : QStringLiteral("-"));
    s += resText(3214) + QLatin1Char(' ') + sign + QString::number(h) + kCrLf;
    s += resText(3215) + QLatin1Char(' ') + numberText(reply, 7, 8) + kCrLf;
    // Two zero bytes mean there is no value and show "--". The characters '0' '0' are something
    // else: they pass through numberText and show as 0.
    const bool noQuality = dataByte(reply, 9) == 0 && dataByte(reply, 10) == 0;
    s += resText(3216) + QLatin1Char(' ') + (noQuality ? QStringLiteral("--") : numberText(reply, 9, 10)) + kCrLf;
    s += resText(3217) + QLatin1Char(' ') + numberText(reply, 4, 6) + QLatin1Char(' ') + resText(3218) + kCrLf;
    return s;
}

QString getNavStatus(BusRequester& link, const std::function<bool()>& keepAsking) {
    return chain(u"getNavStatus", [&] {
        QByteArray reply;
        // Asks at most five times, and again only after a busy reply. The attempt number goes into
        // the canned reply so that simulation can answer the first request differently.
        for (int attempt = 1; attempt <= 5; ++attempt) {
            reply = getIOStatus(link, dev::kNavComputer, cannedReadoutStatus(dev::kNavComputer, attempt));
            // An empty or short reply is not asked for again; its verdict is given at once.
            if (reply.size() < 4 || quint8(reply.at(3)) != diag::kBusy) break;
            // When Wait() returns false the asking ends early. The busy reply is still the last
            // one, so the caller gets the busy text, as it does after five busy replies.
            if (!link.Wait(100, keepAsking)) break;
        }
        return decodeNavStatus(reply);
    });
}

QString getDMEStatus(BusRequester& link) {
    // Asked once only: a busy reply is not repeated but shown as its message. The radio is read
    // the same way.
    return chain(u"getDMEStatus",
                 [&] { return decodeDMEStatus(getIOStatus(link, dev::kEngine, cannedReadoutStatus(dev::kEngine))); });
}

QString getRadioStatus(BusRequester& link) {
    return chain(u"getRadioStatus",
                 [&] { return decodeRadioStatus(getIOStatus(link, dev::kRadio, cannedReadoutStatus(dev::kRadio))); });
}

namespace {
// The engine control answers on the D-Bus; its canned replies are given in the I/K form the decoders read.
QString fromDBus(const char* dbusHex) {
    // On the D-Bus the status is the third byte, in the I/K form the fourth. Without the
    // conversion replyVerdict would take the first data byte for the status.
    return BytesToHex(convertFrameForm(HexToBytes(QString::fromLatin1(dbusHex)), FormIK));
}
}  // namespace

QString cannedReadoutIdentity(quint8 address) {
    switch (address) {
    case dev::kNavComputer:
        return QStringLiteral("7F 22 3F A0 36 39 32 30 31 38 32 31 30 30 34 30 34 30 39 31 32 30 33 30 31 30 38 37 38 "
                              "38 2E 31 30 31 32 EE");
    case dev::kEngine:
        return fromDBus("12 2E A0 31 34 30 33 37 30 30 31 34 30 30 31 30 30 30 34 38 30 32 30 30 30 30 31 31 35 38 35 "
                        "32 30 30 30 31 39 32 32 34 35 30 31 33 30 96");
    case dev::kRadio: return QStringLiteral("68 11 3F A0 86 96 44 00 03 02 39 12 04 05 20 98 30 31 20");
    // An address without a canned reply gets a single blank, not an empty text.
    default: return QStringLiteral(" ");
    }
}

QString cannedReadoutStatus(quint8 address, int attempt) {
    switch (address) {
    case dev::kNavComputer:
        // The attempt count comes from getNavStatus. The first attempt gets a reply without data
        // bytes, later ones the full reply.
        if (attempt <= 1) return QStringLiteral("7F 03 3F A1 E2");
        return QStringLiteral("7F 20 3F A0 00 00 00 00 00 00 09 AD 00 13 7A 00 34 A1 00 04 E4 00 00 00 00 00 00 16 00 "
                              "00 00 00 0C 62");
    case dev::kEngine:
        return fromDBus("12 2A A0 06 36 00 00 05 00 6F 44 88 01 16 06 7B 06 F8 02 44 00 31 8C 80 00 80 00 00 00 00 15 "
                        "39 31 20 3C 2E 3C 03 77 03 0A 0F");
    case dev::kRadio: return QStringLiteral("68 0D 3F A0 31 29 56 30 30 30 31 33 31 35 82");
    default: return QStringLiteral(" ");
    }
}

QString readoutIdentityText(const DeviceIdentity& identity, quint8 address, const QString& radioSerial) {
    QString s;
    // Empty raw data mean that no identity was read. The fields are not looked at then, and text
    // 20 stands in for all three lines.
    if (!identity.RawData.isEmpty()) {
        s = resText(3202) + QLatin1Char(' ') + getSupplierName(identity.Supplier) + kCrLf + resText(3203) +
            QLatin1Char(' ') + numericOr(identity.PartNumber, u"0 000 000") + kCrLf + resText(3204) +
            QStringLiteral(" HW ") + numericOr(identity.HW, u"00") + QStringLiteral(", SW ") +
            numericOr(identity.SW, u"00");
    } else {
        s = resText(20);
    }
    // The serial number is passed in separately from the identity, so this line appears even when
    // the identity is missing, and text 20 marks a serial number that is.
    if (address == dev::kRadio)
        s += kCrLf + resText(3205) + QLatin1Char(' ') + (radioSerial.isEmpty() ? resText(20) : radioSerial);
    if (address == dev::kEngine) {
        if (!identity.Extra2.isEmpty()) s += kCrLf + resText(1241) + QLatin1Char(' ') + identity.Extra2;
        // Extra1 continues the line of Extra2, or the hardware and software line when Extra2 is
        // empty. The text ends without a line break.
        if (!identity.Extra1.isEmpty()) s += QStringLiteral(", ") + resText(1240) + QLatin1Char(' ') + identity.Extra1;
    }
    return s;
}

}  // namespace qm
