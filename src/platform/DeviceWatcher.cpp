#include "platform/DeviceWatcher.h"

#include "platform/PortCatalog.h"

#include <QFileInfo>
#include <QSet>

namespace qm {

namespace {
// The folder a device's name lives in and, for a link, the folder of the device it points at (a link kept in a
// folder of its own to a pseudo-terminal: the terminal goes, the link stays).
QStringList foldersOf(const QString& devicePath) {
    const QFileInfo info(devicePath);
    QStringList folders{info.absolutePath()};
    if (info.isSymLink()) folders.append(QFileInfo(info.symLinkTarget()).absolutePath());
    return folders;
}

// A folder that does not exist yet is announced by the nearest one above it that does.
QString nearestExistingFolder(QString folder) {
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder) return {};
        folder = up;
    }
    return folder;
}
}  // namespace

DeviceWatcher::DeviceWatcher(QObject* parent, QStringList systemFolders)
    : QObject(parent), systemFolders_(std::move(systemFolders)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &DeviceWatcher::rescan);
    connect(&folders_, &QFileSystemWatcher::directoryChanged, this, &DeviceWatcher::folderChanged);
}

void DeviceWatcher::start() {
    watching_ = true;
    watchFolders({});  // before the system's list is read, so that a change right after the read is announced
    systemDevices_.reset();
    known_ = present();
}

void DeviceWatcher::stop() {
    watching_ = false;
    settle_.stop();
    if (const QStringList watched = folders_.directories(); !watched.isEmpty()) folders_.removePaths(watched);
    systemWatched_.clear();
}

void DeviceWatcher::folderChanged(const QString& folder) {
    if (!watching_) return;
    if (systemWatched_.contains(folder)) systemDevices_.reset();
    if (!settle_.isActive()) settle_.start();
}

void DeviceWatcher::watchFolders(const std::map<int, QString>& catalogue) {
    QSet<QString> wanted;
    const auto want = [&](const QString& folder) {
        if (const QString existing = nearestExistingFolder(folder); !existing.isEmpty()) wanted.insert(existing);
    };
    for (const QString& folder : systemFolders_) want(folder);
    systemWatched_ = wanted;
    for (const auto& [number, path] : catalogue)
        for (const QString& folder : foldersOf(path)) want(folder);
    QStringList gone;
    for (const QString& folder : folders_.directories())
        if (!wanted.remove(folder)) gone.append(folder);
    if (!gone.isEmpty()) folders_.removePaths(gone);
    if (!wanted.isEmpty()) folders_.addPaths(QStringList(wanted.begin(), wanted.end()));
}

std::map<int, QString> DeviceWatcher::present() {
    if (!systemDevices_) systemDevices_ = systemSerialDevices();
    std::map<int, QString> catalogue = comDeviceCatalogue(*systemDevices_);
    if (watching_) watchFolders(catalogue);
    std::erase_if(catalogue, [](const auto& entry) { return !QFileInfo::exists(entry.second); });
    return catalogue;
}

void DeviceWatcher::rescan() {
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
    known_ = now;  // before the events: a handler may show a box, and changes are announced meanwhile
    for (const QString& n : removed) emit deviceRemoval(kDeviceTypePort, n);
    for (const QString& n : arrived) emit deviceArrival(kDeviceTypePort, n);
}

}  // namespace qm
