/*
 * Turns a radio's status reply into values: the flags and gal come from bits of the first data
 * byte, the speed and signal figures from text at fixed positions. It also supplies the poll
 * interval from the settings.
 */
#include "coding/radio/RadioStatusDecode.h"

#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"

namespace qm {

namespace {

// Data bytes from..to (from 1) as the leading whole number of their text; blanks are skipped.
int numberAt(const QByteArray& data, int from, int to) {
    const QByteArray chars = data.mid(from - 1, to - from + 1);
    const double value = ValLeadingNumber(QString::fromLatin1(chars).trimmed());
    // Written as a negation so that a NaN gives 0 too.
    if (!(value > 0)) return 0;
    return value > 1e6 ? 1000000 : int(value);
}

}  // namespace

RadioStatusValues decodeRadioStatusReply(const QByteArray& reply) {
    RadioStatusValues v;
    // Four leading bytes and one closing byte leave no data at this length.
    if (reply.size() <= 5) {
        v.clear = true;
        return v;
    }
    const QByteArray data = reply.mid(4, reply.size() - 5);
    const quint8 b1 = quint8(data.at(0));
    v.raw = QStringLiteral("Byte 1 = ") + HexPadded(b1, 2);
    if (data.size() >= 2) v.raw += QStringLiteral("\r\nByte 2 = ") + HexPadded(quint8(data.at(1)), 2);
    v.power = isBitSet(b1, 0);
    v.telMute = isBitSet(b1, 6);
    if (data.size() >= 6) v.speed = numberAt(data, 4, 6);
    // Bits 3 to 5 count from 0: a byte of 0x18 gives 3, shown as 4.
    v.gal = qMin(((b1 >> 3) & 7) + 1, kGalMaximum);
    if (data.size() >= 8) v.fieldStrength = qBound(0, numberAt(data, 7, 8), kSignalMaximum);
    if (data.size() >= 10) {
        v.rdsAvailable = !(data.at(8) == '\0' && data.at(9) == '\0');
        v.rdsQuality = v.rdsAvailable ? qBound(0, numberAt(data, 9, 10), kSignalMaximum) : 0;
    }
    return v;
}

int radioPollInterval() { return int(keys::RadioPollInterval.read(keys::Report::BusLog)); }

int radioPollIntervalAtLoad() {
    const keys::NumberSetting& key = keys::RadioPollInterval;
    // Stores the default when the setting has no text yet.
    if (!GetSettingText(key.key())) SaveSetting(key.key(), key.defaultValue);
    return radioPollInterval();
}

}  // namespace qm
