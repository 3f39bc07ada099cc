#pragma once
// The pure parts of the update check: the version file's record, version numbers, the package-name rule, the
// update server's address rule, and the texts for sizes and remaining times.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace qm {

// The version file's record has exactly this many fields once padded.
constexpr int kVersionFields = 11;
// The version file is small; anything larger is refused.
constexpr qint64 kMaxVersionFileBytes = 64 * 1024;
// No package is larger than this, whatever its server announces.
constexpr qint64 kMaxPackageBytes = 512LL * 1024 * 1024;

// The record of `appTitle` (any letter case) in the version file's 8-bit text, padded to 11 fields; lines are
// trimmed, empty lines and those starting with "!", ";", "'" or "<" are comments. Empty when there is no record
// of this program: another program's record is never taken for it.
QStringList versionRecord(const QByteArray& fileText, const QString& appTitle);
// Reads the file (at most 64 KiB) and returns versionRecord of it; errors carry "readVersionInfo." in front.
QStringList readVersionInfo(const QString& path, const QString& appTitle);

// major × 10000000 + minor × 10000 + revision from fields 1 + offset to 3 + offset, each read by its leading
// number; a result beyond 32 bits raises 6 (overflow).
qint32 offeredVersionNumber(const QStringList& fields, int offset);
// Field 0, " v", major.minor.revision and ".extra" when the extra field is not empty.
QString offeredVersionText(const QStringList& fields, int offset);
// "major.minor.revision" and ".extra" when not empty (what the message shows after " = v").
QString offeredVersionDigits(const QStringList& fields, int offset);

// A package name that is one plain file name: letters, digits, ".", "_" and "-", starting with a letter or digit.
bool isPlainPackageName(const QString& name);

// The update server's base address when it may be used: https, or http to this machine only (127.0.0.1, ::1,
// localhost). An invalid URL when not; `why` then says what is wrong.
QUrl usableServerUrl(const QString& setting, QString* why = nullptr);
// The base address followed by a folder and an encoded file name.
QUrl serverFileUrl(const QUrl& base, const QString& folder, const QString& fileName);

// The part after the last "/" (all of it when there is none).
QString GetFileName(const QString& address);
// The status a transfer reports from its error text: the number before the first ":", 0 when the text has no
// ":" after its first character.
qint32 statusFromTag(const QString& tag);
// The first line of a response header: the text before the first CR LF, or all of it.
QString firstHeaderLine(const QString& header);

// Sizes in the system's number format: above 1 GiB "x.y GB", above 1 MiB "x.y MB", above 1 KiB "x.y kB",
// else "n B" (the limits themselves read in the smaller unit).
QString FormatDataSize(qint64 bytes);
// Above 3600 s the hours template, above 60 s the minutes template, else the seconds template, with "%%time"
// replaced by the rounded number of hours, minutes or seconds.
QString FormatRemainingTime(qint64 seconds, const QString& hours, const QString& minutes, const QString& secs);

// The day number the settings store dates as: days since 30 December 1899.
qint64 dayNumber(const QDate& date);
QDate dateOfDayNumber(qint64 day);

}  // namespace qm
