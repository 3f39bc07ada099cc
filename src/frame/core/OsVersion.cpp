/*
 * Joins the product name, the kernel type with its version, and the CPU architecture with commas,
 * dropping any part that comes back empty.
 */
#include "frame/core/OsVersion.h"

#include <QStringList>
#include <QSysInfo>

namespace qm {

QString GetOSVersionText() {
    QStringList parts{QSysInfo::prettyProductName()};
    const QString kernel = (QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()).trimmed();
    if (!kernel.isEmpty()) parts.append(kernel);
    parts.append(QSysInfo::currentCpuArchitecture());
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

}  // namespace qm
