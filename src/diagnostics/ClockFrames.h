#pragma once
// The cluster clock as data: the time and date frames the GT would send the cluster, the GPS time carried
// forward from when it arrived, the local offset as text, and the wait for the next full minute. Pure: the clock
// and the time-zone offset come in as arguments.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace qm::clock {

// 40 01 H M and 40 02 D Mo Y (two-digit year), each value one plain byte.
QByteArray timeFrameData(const QDateTime& t);
QByteArray dateFrameData(const QDateTime& t);

// "+01:00", "-03:30", "+00:00": local time minus UTC.
QString offsetText(int offsetMinutes);

// A GPS time counts as seen once one has arrived.
bool gpsSeen(const QDateTime& gps);
// The GPS time (UTC) now: the time received, carried forward by the PC time passed since it arrived.
QDateTime gpsUtcNow(const QDateTime& gps, const QDateTime& received, const QDateTime& pcNow);
// The same in local time: shifted by the offset.
QDateTime gpsLocalNow(const QDateTime& gps, const QDateTime& received, const QDateTime& pcNow, int offsetMinutes);

// The countdown shown while waiting: 60 minus the second (1 to 60).
int secondsToFullMinute(const QDateTime& t);
// Milliseconds from `t` to the next full minute; 0 when `t` is at second 0 already.
qint64 msToFullMinute(const QDateTime& t);
// True once `t` is at or past the minute after `start` (or `start` itself was at second 0): the wait is over.
bool minuteReached(const QDateTime& start, const QDateTime& t);

// The time shown in the window: long date, two blanks, long time, in the user's notation.
QString displayDateTime(const QDateTime& t);

}  // namespace qm::clock
