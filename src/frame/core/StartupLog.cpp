#include "frame/core/StartupLog.h"

#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/Paths.h"
#include "frame/core/ProgramState.h"

#include <QFile>

namespace qm {

QString StartupLogLine(const QDateTime& at, const QString& text) {
    // The command line and error texts come from outside: a line break inside them must not start a line.
    return at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz")) + QStringLiteral(":  ") + singleLineText(text) +
           QStringLiteral("\r\n");
}

QString startupLogPath() { return dataPath(QStringLiteral("_StartupLog.log")); }

void WriteStartupLog(const QString& text) {
    if (!app::StartupLogging) return;
    QFile f(startupLogPath());
    if (!f.open(QIODevice::Append)) return;
    f.write(toCp1252(StartupLogLine(QDateTime::currentDateTime(), text)));
}

}  // namespace qm
