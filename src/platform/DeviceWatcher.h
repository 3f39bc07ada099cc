#pragma once
// Serial devices plugged in and removed. Nothing is polled: the system announces each change in the folders its
// devices appear in (and in those of the devices that "ComDevice<n>" settings name), the port catalogue is read
// again only then, and each change is reported as the system's device events report it (device type 3, a port,
// named "COM<n>").
#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <map>
#include <optional>

namespace qm {

constexpr int kDeviceTypePort = 3;

class DeviceWatcher : public QObject {
    Q_OBJECT
public:
    // `systemFolders`: where the system makes its serial devices appear; a test gives a folder of its own.
    explicit DeviceWatcher(QObject* parent = nullptr, QStringList systemFolders = {QStringLiteral("/dev")});
    // Takes the present devices as known and watches for changes.
    void start();
    void stop();
    // Reads the present devices now and reports what changed since the last look.
    void rescan();

    // A burst of changes (an adapter brings its node, its links and their permissions) is read once, this long
    // after its first change.
    static constexpr int kSettleMs = 200;

signals:
    void deviceArrival(int deviceType, const QString& deviceName);
    void deviceRemoval(int deviceType, const QString& deviceName);

private:
    // The numbered devices that exist now; the folders of every numbered device are watched before they are
    // looked at, so a change right after the look is announced.
    std::map<int, QString> present();
    void watchFolders(const std::map<int, QString>& catalogue);
    void folderChanged(const QString& folder);

    QStringList systemFolders_;
    QFileSystemWatcher folders_;
    QSet<QString> systemWatched_;  // the watched folders that announce the system's devices
    // The system's device list as last read; read again only after a change in its folders (a pseudo-terminal
    // opened elsewhere changes nothing in it).
    std::optional<QStringList> systemDevices_;
    QTimer settle_;
    bool watching_ = false;
    std::map<int, QString> known_;
};

}  // namespace qm
