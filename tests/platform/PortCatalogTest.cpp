// COM numbers to device paths, and devices plugged in and removed.
#include "platform/DeviceWatcher.h"
#include "platform/PortCatalog.h"

#include "frame/core/Settings.h"

#include "support/EventWait.h"
#include "support/PtyBus.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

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

// Devices come and go as the system announces them, in its device folder (here a folder of the test's own) and in
// the folders of devices named in the settings; nothing is read while nothing changes.
TEST_F(PortCatalogTest, WatcherReportsDevicesPluggedInAndOutAsTheSystemAnnouncesThem) {
    QTemporaryDir systemFolder, ownFolder;
    int reads = 0;
    setSystemSerialDeviceSource([&] {
        ++reads;
        QStringList paths;
        const QDir folder(systemFolder.path());
        for (const QString& name : folder.entryList({QStringLiteral("tty*")}, QDir::Files | QDir::System))
            paths.append(folder.filePath(name));
        return paths;
    });
    const QString named = ownFolder.filePath(QStringLiteral("ttyInterface"));
    const QString linked = ownFolder.filePath(QStringLiteral("ttyLinked"));  // a link to a pseudo-terminal
    SaveSetting(QStringLiteral("ComDevice5"), named);
    SaveSetting(QStringLiteral("ComDevice7"), linked);
    DeviceWatcher watcher(nullptr, {systemFolder.path()});
    QStringList events;
    QObject::connect(&watcher, &DeviceWatcher::deviceArrival, [&](int type, const QString& name) {
        events.append(QStringLiteral("+%1 %2").arg(type).arg(name));
    });
    QObject::connect(&watcher, &DeviceWatcher::deviceRemoval, [&](int type, const QString& name) {
        events.append(QStringLiteral("-%1 %2").arg(type).arg(name));
    });
    watcher.start();
    const int readsAtStart = reads;
    EXPECT_FALSE(qmtest::waitUntil([&] { return reads != readsAtStart; }, 3 * DeviceWatcher::kSettleMs))
        << "nothing changed, nothing read";

    const auto create = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    };
    const auto remove = [](const QString& path) { ASSERT_TRUE(QFile::remove(path)) << path.toStdString(); };
    qmtest::PtyBus terminal;
    // A change in the system's folder has its list read again; one in a folder of a named device does not.
    const struct {
        const char* what;
        std::function<void()> change;
        QStringList expected;
        bool systemListRead;
    } steps[] = {
        {"an adapter's node appears",
         [&] { create(systemFolder.filePath(QStringLiteral("ttyUSB0"))); },
         {"+3 COM1"},
         true},
        {"a device named in the settings appears", [&] { create(named); }, {"+3 COM5"}, false},
        {"a pseudo-terminal is linked under a named path",
         [&] { ASSERT_TRUE(QFile::link(terminal.slavePath(), linked)); },
         {"+3 COM7"},
         false},
        // Its number stays taken while the terminal object lives: no other terminal comes up under the link.
        {"the pseudo-terminal hangs up, its link stays", [&] { terminal.hangUp(); }, {"-3 COM7"}, false},
        {"the named device goes", [&] { remove(named); }, {"-3 COM5"}, false},
        {"the adapter is pulled out",
         [&] { remove(systemFolder.filePath(QStringLiteral("ttyUSB0"))); },
         {"-3 COM1"},
         true},
        {"two adapters at once",
         [&] {
             create(systemFolder.filePath(QStringLiteral("ttyACM0")));
             create(systemFolder.filePath(QStringLiteral("ttyUSB3")));
         },
         {"+3 COM1", "+3 COM2"},
         true},
        {"the first of them goes, the other takes its number",
         [&] { remove(systemFolder.filePath(QStringLiteral("ttyUSB3"))); },
         {"-3 COM1", "-3 COM2", "+3 COM1"},
         true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        events.clear();
        const int readsBefore = reads;
        step.change();
        EXPECT_TRUE(qmtest::waitUntil([&] { return events.size() >= step.expected.size(); }, 10000));
        EXPECT_EQ(events, step.expected);
        EXPECT_EQ(reads > readsBefore, step.systemListRead) << reads - readsBefore;
    }
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
}
