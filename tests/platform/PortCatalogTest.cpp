// COM numbers to device paths, and devices plugged in and removed.
#include "platform/DeviceWatcher.h"
#include "platform/PortCatalog.h"

#include "frame/core/Settings.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

using namespace qm;

namespace {
class PortCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillmar"), QStringLiteral("Quillmar"));
        s.beginGroup(QStringLiteral("Settings"));
        s.remove(QString());
        setSystemSerialDeviceSource([this] { return system; });
    }
    void TearDown() override { setSystemSerialDeviceSource({}); }
    QStringList system;
};
}  // namespace

TEST_F(PortCatalogTest, SystemDevicesAreNumberedInAStableOrderAndSettingsOverride) {
    system = {"/dev/ttyS1", "/dev/ttyUSB10", "/dev/ttyS0", "/dev/ttyACM0", "/dev/ttyUSB2", "/dev/rfcomm0"};
    EXPECT_EQ(systemSerialDevices(), (QStringList{"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/rfcomm0",
                                                  "/dev/ttyS0", "/dev/ttyS1"}));
    EXPECT_EQ(comDevicePath(1), QStringLiteral("/dev/ttyUSB2"));
    EXPECT_EQ(comDevicePath(6), QStringLiteral("/dev/ttyS1"));
    EXPECT_TRUE(comDevicePath(7).isEmpty());
    SaveSetting(QStringLiteral("ComDevice2"), QStringLiteral("/dev/pts/9"));
    SaveSetting(QStringLiteral("comdevice3"), QString());
    SaveSetting(QStringLiteral("ComDevice12"), QStringLiteral("/dev/pts/4"));
    EXPECT_EQ(comDevicePath(2), QStringLiteral("/dev/pts/9"));
    EXPECT_TRUE(comDevicePath(3).isEmpty());
    EXPECT_EQ(comDevicePath(12), QStringLiteral("/dev/pts/4"));
}

// Within a snapshot the system's list is read once, however many numbers are looked up, and nested snapshots
// share it; outside one every look-up reads the list again, so devices plugged in meanwhile are seen.
TEST_F(PortCatalogTest, ASnapshotReadsTheSystemListOnce) {
    int reads = 0;
    system = {"/dev/ttyUSB0"};
    setSystemSerialDeviceSource([&] {
        ++reads;
        return system;
    });
    {
        const SerialDeviceListSnapshot scan;
        for (int n = 1; n <= 16; ++n) comDevicePath(n);
        system = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
        {
            const SerialDeviceListSnapshot nested;
            EXPECT_TRUE(comDevicePath(2).isEmpty());
        }
        EXPECT_EQ(comDeviceCatalogue().size(), 1u);
        EXPECT_EQ(reads, 1);
    }
    EXPECT_EQ(comDevicePath(2), QStringLiteral("/dev/ttyUSB1"));
    comDevicePath(1);
    EXPECT_EQ(reads, 3);
    const SerialDeviceListSnapshot next;
    EXPECT_EQ(comDevicePath(2), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(reads, 4);
}

TEST_F(PortCatalogTest, WatcherReportsArrivalAndRemoval) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fake-tty"));
    SaveSetting(QStringLiteral("ComDevice5"), path);
    DeviceWatcher watcher;
    QStringList events;
    QObject::connect(&watcher, &DeviceWatcher::deviceArrival, [&](int type, const QString& name) {
        events.append(QStringLiteral("+%1 %2").arg(type).arg(name));
    });
    QObject::connect(&watcher, &DeviceWatcher::deviceRemoval, [&](int type, const QString& name) {
        events.append(QStringLiteral("-%1 %2").arg(type).arg(name));
    });
    watcher.start(10);
    const auto waitFor = [&](int count) {
        const QDeadlineTimer deadline(2000);
        while (events.size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    };
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    waitFor(1);
    QFile::remove(path);
    waitFor(2);
    EXPECT_EQ(events, (QStringList{"+3 COM5", "-3 COM5"}));
}
