#pragma once
// The start-up log "_StartupLog.log": written only while start-up logging is on ("-sd").
#include <QString>

namespace qm {

// Appends "dd.MM.yyyy hh:mm:ss.zzz:  text" while StartupLogging is on; never fails.
void WriteStartupLog(const QString& text);

}  // namespace qm
