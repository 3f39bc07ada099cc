#pragma once
// Serial devices plugged in and removed: the port catalogue is polled on a timer, and each change is reported
// as the system's device events report it (device type 3, a port, named "COM<n>").
#include <QObject>
#include <QTimer>

#include <map>

namespace qm {

constexpr int kDeviceTypePort = 3;

class DeviceWatcher : public QObject {
    Q_OBJECT
public:
    explicit DeviceWatcher(QObject* parent = nullptr);
    // Takes the present devices as known and polls every `milliseconds`.
    void start(int milliseconds);
    void stop();
    // One poll now.
    void poll();

signals:
    void deviceArrival(int deviceType, const QString& deviceName);
    void deviceRemoval(int deviceType, const QString& deviceName);

private:
    std::map<int, QString> present() const;

    QTimer timer_;
    std::map<int, QString> known_;
};

}  // namespace qm
