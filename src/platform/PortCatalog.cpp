/*
 * Maps COM numbers to device paths from two sources: the devices the system reports, counted from
 * 1, and the ComDevice settings, which override them. systemSerialDevices sorts by groupOf and
 * then naturalLess, so changing either renumbers the ports. The snapshot's depth counter and
 * cached list are per thread, while the device source is one for the whole process.
 */
#include "platform/PortCatalog.h"

#include "frame/core/Settings.h"

#include <QFileInfo>
#include <QtSerialPort/QSerialPortInfo>

#include <algorithm>
#include <optional>

namespace qm {

namespace {
constexpr int kOverridableNumbers = 64;

std::function<QStringList()>& sourceSlot() {
    static std::function<QStringList()> source;
    return source;
}

// Natural order: "ttyUSB2" before "ttyUSB10".
bool naturalLess(const QString& a, const QString& b) {
    const auto split = [](const QString& s) {
        qsizetype digits = s.size();
        while (digits > 0 && s[digits - 1].isDigit()) --digits;
        // "ttyUSB10" becomes ("ttyUSB", 10), so 2 sorts before 10 as a number; a name without
        // trailing digits gets 0.
        return std::pair{s.left(digits), s.mid(digits).toLongLong()};
    };
    return split(a) < split(b);
}

thread_local int t_snapshotDepth = 0;
thread_local std::optional<QStringList> t_snapshot;

int groupOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (name.startsWith(QLatin1String("ttyUSB"))) return 0;
    if (name.startsWith(QLatin1String("ttyACM"))) return 1;
    if (name.startsWith(QLatin1String("ttyS"))) return 3;
    return 2;
}
}  // namespace

bool isSerialAdapter(const QString& devicePath) { return groupOf(devicePath) <= 1; }

bool isBuiltInSerialPort(const QString& devicePath) { return groupOf(devicePath) == 3; }

void setSystemSerialDeviceSource(std::function<QStringList()> source) { sourceSlot() = std::move(source); }

SerialDeviceListSnapshot::SerialDeviceListSnapshot() { ++t_snapshotDepth; }

SerialDeviceListSnapshot::~SerialDeviceListSnapshot() {
    if (--t_snapshotDepth == 0) t_snapshot.reset();
}

QStringList systemSerialDevices() {
    // Opening a scope reads nothing; the first look-up in it stores the sorted list, and leaving
    // the outermost scope drops it.
    if (t_snapshotDepth > 0 && t_snapshot) return *t_snapshot;
    QStringList paths;
    if (sourceSlot()) {
        paths = sourceSlot()();
    } else {
        const auto ports = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo& info : ports) paths.append(info.systemLocation());
    }
    std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        const int ga = groupOf(a), gb = groupOf(b);
        return ga != gb ? ga < gb : naturalLess(a, b);
    });
    if (t_snapshotDepth > 0) t_snapshot = paths;
    return paths;
}

std::map<int, QString> comDeviceCatalogue() { return comDeviceCatalogue(systemSerialDevices()); }

std::map<int, QString> comDeviceCatalogue(const QStringList& system) {
    std::map<int, QString> catalogue;
    for (int i = 0; i < system.size(); ++i) catalogue[i + 1] = system[i];
    for (int n = 1; n <= kOverridableNumbers; ++n) {
        const QString key = QStringLiteral("ComDevice%1").arg(n);
        if (!SettingExists(key)) continue;
        const QString path = GetSetting(key, {}).trimmed();
        // An existing but empty setting takes the number away: with two devices listed and an
        // empty ComDevice1 as the only setting, just number 2 stays.
        if (path.isEmpty()) catalogue.erase(n);
        else catalogue[n] = path;
    }
    return catalogue;
}

QString comDevicePath(int number) {
    const QString key = QStringLiteral("ComDevice%1").arg(number);
    // A setting decides even when it is empty, and the devices are then not listed at all.
    if (SettingExists(key)) return GetSetting(key, {}).trimmed();
    const QStringList system = systemSerialDevices();
    return number >= 1 && number <= system.size() ? system[number - 1] : QString();
}

}  // namespace qm
