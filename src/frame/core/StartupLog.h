#pragma once
// The start-up log "_StartupLog.log" in the data folder: appended line by line over all runs, written only while
// start-up logging is on ("-sd").
#include <QDateTime>
#include <QString>

namespace qm {

// Appends one line while StartupLogging is on; every failure is ignored.
void WriteStartupLog(const QString& text);

// One line of the log: "dd.MM.yyyy hh:mm:ss.mmm:  text" followed by CR LF; control characters inside the text
// become blanks.
QString StartupLogLine(const QDateTime& at, const QString& text);

// The log file's path.
QString startupLogPath();

}  // namespace qm
