/*
 * Builds the cluster's time and date frames and does the minute arithmetic for a sync, working
 * only on the times passed in, so the caller decides which clock counts.
 */
#include "diagnostics/ClockFrames.h"

#include "bus/NumberFormat.h"

#include <QTime>

namespace qm::clock {

namespace {
// Drops seconds and milliseconds but keeps the date, so comparisons also work across midnight.
QDateTime minuteOf(const QDateTime& t) {
    QDateTime m = t;
    m.setTime(QTime(t.time().hour(), t.time().minute()));
    return m;
}
}  // namespace

QByteArray timeFrameData(const QDateTime& t) {
    QByteArray data("\x40\x01", 2);
    data.append(char(t.time().hour()));
    data.append(char(t.time().minute()));
    return data;
}

QByteArray dateFrameData(const QDateTime& t) {
    QByteArray data("\x40\x02", 2);
    data.append(char(t.date().day()));
    data.append(char(t.date().month()));
    // Adding 100 keeps the value within 0 to 99 even for a negative year, as % keeps the sign:
    // 2031 gives 31, -1 gives 99.
    data.append(char(((t.date().year() % 100) + 100) % 100));
    return data;
}

QString offsetText(int offsetMinutes) {
    // The sign is split off first, so -210 gives "-03:30" and -30 keeps its minus although the
    // hours are 0.
    const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return QStringLiteral("%1%2:%3")
        .arg(offsetMinutes < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

bool gpsSeen(const QDateTime& gps) { return gps.isValid(); }

QDateTime gpsUtcNow(const QDateTime& gps, const QDateTime& received, const QDateTime& pcNow) {
    // Wall-clock arithmetic in UTC: no daylight-saving step of the PC's zone falls into it.
    const QDateTime utc(gps.date(), gps.time(), Qt::UTC);
    // GPS 12:00:00 received at PC time 14:00:05 becomes 12:00:10 when the PC shows 14:00:15.
    return utc.addMSecs(received.msecsTo(pcNow));
}

QDateTime gpsLocalNow(const QDateTime& gps, const QDateTime& received, const QDateTime& pcNow, int offsetMinutes) {
    return gpsUtcNow(gps, received, pcNow).addSecs(qint64(offsetMinutes) * 60);
}

int secondsToFullMinute(const QDateTime& t) { return 60 - t.time().second(); }

qint64 msToFullMinute(const QDateTime& t) {
    const QTime time = t.time();
    if (time.second() == 0 && time.msec() == 0) return 0;
    // At 30.250 seconds this gives 30 * 1000 - 250 = 29750.
    return (60 - time.second()) * 1000LL - time.msec();
}

bool minuteReached(const QDateTime& start, const QDateTime& t) {
    if (start.time().second() == 0) return true;
    // Started at 10:15:20, 10:15:59 is still too early and 10:16:00 is enough.
    return minuteOf(t) > minuteOf(start);
}

QString displayDateTime(const QDateTime& t) { return longDate(t.date()) + QStringLiteral("  ") + longTime(t.time()); }

}  // namespace qm::clock
