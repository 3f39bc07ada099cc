#include "platform/DeviceWatcher.h"

#include "platform/PortCatalog.h"

#include <QFileInfo>
#include <QStringList>

namespace qm {

DeviceWatcher::DeviceWatcher(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, &DeviceWatcher::poll);
}

void DeviceWatcher::start(int milliseconds) {
    known_ = present();
    timer_.start(milliseconds);
}

void DeviceWatcher::stop() { timer_.stop(); }

std::map<int, QString> DeviceWatcher::present() const {
    std::map<int, QString> devices;
    for (const auto& [number, path] : comDeviceCatalogue())
        if (QFileInfo::exists(path)) devices[number] = path;
    return devices;
}

void DeviceWatcher::poll() {
    const auto now = present();
    QStringList removed, arrived;
    const auto name = [](int number) { return QStringLiteral("COM%1").arg(number); };
    for (const auto& [number, path] : known_) {
        const auto it = now.find(number);
        if (it == now.end() || it->second != path) removed.append(name(number));
    }
    for (const auto& [number, path] : now) {
        const auto it = known_.find(number);
        if (it == known_.end() || it->second != path) arrived.append(name(number));
    }
    known_ = now;  // before the events: a handler may show a box, and polls run on meanwhile
    for (const QString& n : removed) emit deviceRemoval(kDeviceTypePort, n);
    for (const QString& n : arrived) emit deviceArrival(kDeviceTypePort, n);
}

}  // namespace qm
