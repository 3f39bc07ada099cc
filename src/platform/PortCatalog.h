#pragma once
// COM port numbers and the system's serial devices. A setting "ComDevice<n>" names the device of number n (an
// empty value: no device); the other numbers go, from 1, to the devices the system lists, USB adapters first,
// then ACM devices, other devices and the built-in ttyS ports, each group in natural order.
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace qm {

// The device path of COM<n>; empty when there is none.
QString comDevicePath(int number);

// Every numbered device: number -> device path (numbers may exceed 16 when the system has many devices).
std::map<int, QString> comDeviceCatalogue();
// The same over a list of the system's devices read before (in catalogue order).
std::map<int, QString> comDeviceCatalogue(const QStringList& systemDevices);

// Where the system's serial device paths come from; the default asks QSerialPortInfo. Tests install their own
// (an empty function restores the default).
void setSystemSerialDeviceSource(std::function<QStringList()> source);

// The system's device paths in catalogue order.
QStringList systemSerialDevices();

// A USB serial adapter (ttyUSB*, ttyACM*): what a bus interface is plugged in as.
bool isSerialAdapter(const QString& devicePath);
// A serial port built into the computer (ttyS*).
bool isBuiltInSerialPort(const QString& devicePath);

// While one lives, the system's device list is read once (at the first look-up) and every look-up uses that
// list, so a COM port scan that probes sixteen numbers lists the devices once. Scopes may nest; the list is read
// again after the outermost one ends. Per thread.
class SerialDeviceListSnapshot {
public:
    SerialDeviceListSnapshot();
    ~SerialDeviceListSnapshot();
    SerialDeviceListSnapshot(const SerialDeviceListSnapshot&) = delete;
    SerialDeviceListSnapshot& operator=(const SerialDeviceListSnapshot&) = delete;
};

}  // namespace qm
