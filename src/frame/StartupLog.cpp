/*
 * Appends one time-stamped line per call to the start-up log; the file is closed again on return,
 * and when it cannot be opened the line is dropped silently.
 */
#include "frame/StartupLog.h"

#include "frame/Cp1252.h"
#include "frame/Paths.h"
#include "frame/ProgramState.h"

#include <QDateTime>
#include <QFile>

namespace qm {

void WriteStartupLog(const QString& text) {
    if (!app::StartupLogging) return;
    QFile f(dataPath(QStringLiteral("_StartupLog.log")));
    if (!f.open(QIODevice::Append)) return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz")) +
                         QStringLiteral(":  ") + text + QStringLiteral("\r\n");
    f.write(toCp1252(line));
}

}  // namespace qm
