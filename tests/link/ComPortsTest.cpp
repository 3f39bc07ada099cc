// The serial port and the COM list: opening, scanning, devices plugged in and removed, the settings box.
#include "LinkFixture.h"

#include "frame/core/Paths.h"
#include "support/Frames.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtSerialPort/QSerialPort>

#include <unistd.h>

using namespace qm;
using namespace qmtest;

namespace {
// Records the order in which the port is configured and opened.
class RecordingPort : public SerialPortIo {
public:
    int commPort() const override { return number; }
    void setCommPort(int n) override {
        calls.append(QStringLiteral("port"));
        number = n;
    }
    QString settings() const override { return text; }
    void setSettings(const QString& t) override {
        calls.append(QStringLiteral("settings"));
        text = t;
    }
    bool isOpen() const override { return open_; }
    void open() override {
        calls.append(QStringLiteral("open"));
        open_ = true;
    }
    void close() override { open_ = false; }
    void setRts(bool) override { calls.append(QStringLiteral("rts")); }
    QByteArray readAll() override { return {}; }
    void write(const QByteArray&) override {}
    qint64 bytesAvailable() const override { return 0; }
    QStringList calls;
    int number = 1;
    QString text;
    bool open_ = false;
};

// The closing starts of this program as the link asks for them: one holds the device `held` (it finishes a coding
// there, or closes) until it leaves.
class ClosingStartStandIn : public ClosingInstances {
public:
    std::optional<Holder> holderOf(const QString& devicePath, std::function<void()> gone) override {
        if (devicePath != held) return std::nullopt;
        auto watch = std::make_unique<QObject>();
        watched = watch.get();
        gone_ = std::move(gone);
        return Holder{finishingCoding, std::move(watch)};
    }
    // The start has gone: its watch says so from the event loop, as the system tells it.
    void leave() {
        if (watched) QTimer::singleShot(0, watched.data(), gone_);
    }
    QString held;
    bool finishingCoding = true;
    QPointer<QObject> watched;  // null once the link has let the watch go

private:
    std::function<void()> gone_;
};

// What the user is told of a closing start that holds COM1's device.
const QString kFinishingOnCom1 = QStringLiteral(
    "Quillmar, closing in another window, is still finishing a coding on COM1; the port opens here once it has closed.");
const QString kClosingOnCom1 =
    QStringLiteral("Quillmar, closing in another window, still holds COM1; the port opens here once it has closed.");

class ComPorts : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        shell.com.push_back({scanCaption(), 0});
        shell.selected = 0;
        QFile::remove(dataPath(QStringLiteral("_StartupLog.log")));
    }
    static QString scanCaption() { return LoadResString(1022); }
    QString startupLog() const {
        QFile f(dataPath(QStringLiteral("_StartupLog.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    int scansRun() const {
        return int(shell.panelHistory.value(panel::State).count(QStringLiteral("Detecting COM1") + QChar(0x2026)));
    }
    void scanWithDevicesOn(std::initializer_list<int> numbers) {
        for (int n : numbers) deviceOn(n);
        engine().scanComPorts();
    }
    // What the user is told of a device of COM<number> that cannot be opened: text `textId` with the system's
    // reason, as the port gives it.
    static QString cannotOpenText(const PtyBus& bus, int number, int textId) {
        QSerialPort probe(bus.portPath());
        if (probe.open(QIODevice::ReadWrite)) return QStringLiteral("(the device opened)");
        return LoadResString(textId)
            .replace(QStringLiteral("%%port"), QStringLiteral("COM%1").arg(number))
            .replace(QStringLiteral("%%device"), bus.portPath())
            .replace(QStringLiteral("%%reason"), probe.errorString());
    }
    // The start with COM1 stored, which lists it and tries to open it.
    void startWithCom1Stored() {
        SaveSetting(QStringLiteral("ComPort"), 1);
        shell.loading = true;
        engine().scanComPorts();
        shell.loading = false;
        engine().setIntialComPort();
    }
    // The device of COM1 cannot be opened until `release`: the start lists it and names it with the system's
    // reason (text `textId`) in place of "no device"; chosen again once released, it opens.
    void expectNamedAtTheStartAndOpenedOnceReleased(const PtyBus& bus, int textId,
                                                    const std::function<void()>& release) {
        const QString reason = cannotOpenText(bus, 1, textId);
        SaveSetting(QStringLiteral("ComPort"), 1);
        app::StartupLogging = true;
        shell.loading = true;  // the start's scan opens nothing; the start opens the stored port afterwards
        engine().scanComPorts();
        shell.loading = false;
        engine().setIntialComPort();
        app::StartupLogging = false;

        EXPECT_EQ(shell.comCaptions(), (QStringList{"COM1", scanCaption()}));
        EXPECT_EQ(shell.selected, 0);
        EXPECT_FALSE(engine().MSComm1().isOpen());
        EXPECT_EQ(shell.portText, QString());
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text,
                  LoadResString(10007).replace(QStringLiteral("%%"), QStringLiteral("1")) + QStringLiteral(" - ") + reason);
        EXPECT_EQ(dialogs.messages[0].style, box::Exclamation | box::OkOnly) << "a plain box, no report offered";
        EXPECT_TRUE(startupLog().contains(QStringLiteral("COM1 found, but it cannot be opened: ") + reason))
            << startupLog().toStdString();

        release();
        engine().Cbo_COM_Click(true);  // chosen again in the list
        EXPECT_TRUE(engine().MSComm1().isOpen());
        EXPECT_EQ(shell.portText, QStringLiteral("COM1"));
        EXPECT_EQ(dialogs.messages.size(), 1);
    }
};
}  // namespace

TEST_F(ComPorts, SetComPortConfiguresThenOpensAndLogs) {
    app::StartupLogging = true;
    PtyBus& bus = deviceOn(3);
    engine().setComPort(3);
    app::StartupLogging = false;
    EXPECT_TRUE(engine().MSComm1().isOpen());
    EXPECT_EQ(indexOfLine(QStringLiteral("! Setting COM port parameters for COM3")), 0);
    EXPECT_GE(indexOfLine(QStringLiteral("! COM3 opened")), 1);
    EXPECT_TRUE(startupLog().contains(QStringLiteral("COM port parameters set to COM3  9600,E,8,1")));
    EXPECT_EQ(shell.settingsBox, QStringLiteral("9600,E,8,1"));
    EXPECT_EQ(shell.portText, QStringLiteral("COM3"));
    EXPECT_EQ(bus.lineSettings(), QStringLiteral("9600 baud, 1 stop bits"));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    auto port = std::make_unique<RecordingPort>();
    RecordingPort* raw = port.get();
    makeEngine(std::move(port));
    engine().setComPort(4);
    EXPECT_EQ(raw->calls, (QStringList{"port", "rts", "settings", "open"}));
}

TEST_F(ComPorts, SetComPortFailureShowsTheBoxAndLeavesThePortClosed) {
    shell.portText = QStringLiteral("COM2");  // an earlier port
    engine().setComPort(9);  // no device
    EXPECT_EQ(shell.portText, QString()) << "only an open port is named beside the gauge";
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(10007).replace(QStringLiteral("%%"), QStringLiteral("9")) +
                                                 QStringLiteral(" - ") + QStringLiteral("Invalid port number")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(dialogs.messages[0].text.contains(LoadResString(9900))) << "a missing port is no program fault";
    EXPECT_FALSE(engine().MSComm1().isOpen());
}

// A stored settings text the port cannot take opens the port with the default and names the key in the start-up
// log; it never stops the opening with an error box.
TEST_F(ComPorts, UnusableStoredSettingsOpenThePortWithTheDefault) {
    for (const char* stored : {"abc,Z,99,-7", "9600,Q,8,1", "", "1e308,E,8,1", "9600,E,8"}) {
        SCOPED_TRACE(stored);
        keys::forgetReportedSettings();
        QFile::remove(dataPath(QStringLiteral("_StartupLog.log")));
        PtyBus& bus = deviceOn(3);
        SaveSetting(QStringLiteral("ComSettings"), QString::fromLatin1(stored));
        app::StartupLogging = true;
        engine().setComPort(3);
        engine().setComPort(3);
        app::StartupLogging = false;
        EXPECT_TRUE(dialogs.messages.isEmpty());
        EXPECT_TRUE(engine().MSComm1().isOpen());
        EXPECT_EQ(shell.settingsBox, QStringLiteral("9600,E,8,1"));
        EXPECT_EQ(bus.lineSettings(), QStringLiteral("9600 baud, 1 stop bits"));
        EXPECT_EQ(startupLog().count(QStringLiteral("Setting \"ComSettings\" ignored")), 1) << startupLog().toStdString();
        EXPECT_EQ(GetSetting(QStringLiteral("ComSettings"), {}), QString::fromLatin1(stored)) << "kept as it was";
        engine().MSComm1().close();
    }
}

TEST_F(ComPorts, ScanListsThePortsFoundAndReopensThePrevious) {
    app::StartupLogging = true;
    deviceOn(1), deviceOn(3), deviceOn(7);
    engine().setComPort(3);
    engine().scanComPorts();
    app::StartupLogging = false;
    EXPECT_EQ(shell.comCaptions(), (QStringList{"COM1", "COM3", "COM7", scanCaption()}));
    EXPECT_EQ(shell.comValues(), (QList<int>{1, 3, 7, 0}));
    EXPECT_EQ(shell.selected, 1);
    EXPECT_TRUE(engine().MSComm1().isOpen());
    EXPECT_EQ(engine().MSComm1().commPort(), 3);
    EXPECT_TRUE(shell.panelHistory.value(panel::State).contains(QStringLiteral("Detecting COM5") + QChar(0x2026)));
    EXPECT_EQ(shell.activities.last(), BusStatusListener::Activity::Ready);
    const QString startup = startupLog();
    for (const char* line : {"COM port scan started, current Com Port = 3", "All COM port entries cleared",
                             "Detecting all 16 COM ports...", "COM7 found.", "COM port check done.",
                             "Reset COM port to 3", "COM port scan done."})
        EXPECT_TRUE(startup.contains(QLatin1String(line))) << line;
}

// A scan lists the system's devices once, whatever number of ports it probes and reopens; a device that
// appears afterwards is found by the next scan.
TEST_F(ComPorts, AScanListsTheSystemDevicesOnce) {
    PtyBus first, second;
    QStringList devices{first.portPath()};
    int reads = 0;
    setSystemSerialDeviceSource([&] {
        ++reads;
        return devices;
    });
    engine().scanComPorts();
    EXPECT_EQ(shell.comCaptions(), (QStringList{"COM1", scanCaption()}));
    EXPECT_EQ(reads, 1);
    devices << second.portPath();
    engine().scanComPorts();
    EXPECT_EQ(shell.comCaptions(), (QStringList{"COM1", "COM2", scanCaption()}));
    EXPECT_EQ(reads, 2);
    engine().MSComm1().close();
}

TEST_F(ComPorts, ScanWithoutPortsSelectsTheScanEntryOnce) {
    engine().scanComPorts();
    EXPECT_EQ(shell.comCaptions(), QStringList{scanCaption()});
    EXPECT_EQ(shell.selected, 0);
    EXPECT_EQ(scansRun(), 1);
    EXPECT_FALSE(engine().PreventCbo_COM_ClickEvent);
    // Choosing the scan entry scans; while loading nothing acts.
    engine().Cbo_COM_Click();
    EXPECT_EQ(scansRun(), 2);
    shell.loading = true;
    engine().Cbo_COM_Click();
    EXPECT_EQ(scansRun(), 2);
}

// Which port a start opens, by the serial devices the computer has and whether a port is stored, and what the user
// is told: in a notice, which needs no answer and goes once a port is opened after it. The devices are
// pseudo-terminals under the names the system gives serial devices.
TEST_F(ComPorts, AFirstStartTakesAUsbAdapterOverABuiltInPortAndSaysWhichBuiltInPortItOpened) {
    struct Case {
        const char* name;
        QStringList devices;  // as the system names them
        int storedPort;       // "ComPort"; 0: a first start
        QString opened;       // the device opened; empty: none
        int textId;           // what the user is told; 0: nothing
    };
    const Case cases[] = {
        {"built-in port only", {"ttyS0"}, 0, "ttyS0", 3055},
        {"built-in port and adapter", {"ttyS0", "ttyUSB0"}, 0, "ttyUSB0", 0},
        {"ACM adapter", {"ttyACM0"}, 0, "ttyACM0", 0},
        {"no device", {}, 0, "", 0},
        {"built-in port only, stored", {"ttyS0"}, 1, "ttyS0", 0},
        {"built-in port and adapter, built-in stored", {"ttyS0", "ttyUSB0"}, 2, "ttyS0", 0},
        {"ACM adapter, stored", {"ttyACM0"}, 1, "ttyACM0", 0},
        {"no device, stored", {}, 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dev;
        std::vector<std::unique_ptr<PtyBus>> ptys;
        QStringList paths;
        for (const QString& name : c.devices) {
            ptys.push_back(std::make_unique<PtyBus>());
            paths << dev.filePath(name);
            ASSERT_TRUE(QFile::link(ptys.back()->slavePath(), paths.back()));
        }
        setSystemSerialDeviceSource([paths] { return paths; });
        SaveSetting(QStringLiteral("ComPort"), c.storedPort);
        dialogs.messages.clear();
        engine().scanComPorts();
        engine().setIntialComPort();

        const QString opened = engine().MSComm1().isOpen() ? comDevicePath(engine().MSComm1().commPort()) : QString();
        EXPECT_EQ(QFileInfo(opened).fileName(), c.opened);
        EXPECT_EQ(scansRun(), 1) << "the start's scan only";
        if (c.textId == 0) {
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.value(0).text.toStdString();
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1);
            const QString text = dialogs.messages[0].text;
            EXPECT_EQ(text, LoadResString(c.textId)
                                .replace(QStringLiteral("%%"), QStringLiteral("COM%1").arg(engine().MSComm1().commPort()))
                                .replace(QStringLiteral("##"), opened));
            EXPECT_TRUE(text.contains(opened)) << text.toStdString();
            const QString notice = dialogs.messages[0].notice;
            EXPECT_FALSE(notice.isEmpty()) << "the start goes on beneath it";
            EXPECT_TRUE(dialogs.noticeUp(notice));
            engine().setComPort(engine().MSComm1().commPort());
            EXPECT_FALSE(dialogs.noticeUp(notice));
        }
        if (engine().MSComm1().isOpen()) engine().MSComm1().close();
        shell.panelHistory.clear();
    }
}

// "Scan for COM ports" chosen when no serial device is there says so; one that finds a port says nothing.
TEST_F(ComPorts, AScanTheUserAsksForThatFindsNothingSaysSo) {
    engine().Cbo_COM_Click(true);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, LoadResString(3056));
    EXPECT_TRUE(dialogs.messages[0].title.startsWith(scanCaption())) << dialogs.messages[0].title.toStdString();
    // A scan the program starts (the last port unplugged) leaves the telling to what started it.
    engine().Cbo_COM_Click();
    EXPECT_EQ(dialogs.messages.size(), 1);
    deviceOn(2);
    shell.selected = 0;
    engine().Cbo_COM_Click(true);
    EXPECT_EQ(shell.comCaptions(), (QStringList{"COM2", scanCaption()}));
    EXPECT_EQ(dialogs.messages.size(), 1);
    engine().MSComm1().close();
}

// Another program holds the port's lock file, as a terminal program does: the device is there, so it is listed
// and named with the reason, and it opens once the other program lets it go.
TEST_F(ComPorts, ADeviceAnotherProgramHoldsIsListedNamedWithTheReasonAndOpensOnceFreed) {
    PtyBus& bus = deviceOn(1);
    QSerialPort other(bus.portPath());
    ASSERT_TRUE(other.open(QIODevice::ReadWrite)) << other.errorString().toStdString();
    expectNamedAtTheStartAndOpenedOnceReleased(bus, 3057, [&] { other.close(); });
}

// The program opens a port by itself (a scan whose port in use has gone, a first start, the port in use unplugged):
// it takes the first port that opened when the list was made. A device another program holds stays listed and is
// named only where no other port opened.
TEST_F(ComPorts, AListedDeviceAnotherProgramHoldsIsPassedOverForAPortThatOpened) {
    enum class By { Scan, Start, Removal };
    struct Case {
        const char* name;
        QList<bool> held;  // COM1, COM2, ...: another program holds the device
        By by;
        int opened;  // the port open afterwards; 0: none, and COM1's device is named
    };
    const Case cases[] = {
        {"scan: held, free", {true, false}, By::Scan, 2},
        {"scan: held alone", {true}, By::Scan, 0},
        {"scan: held, held", {true, true}, By::Scan, 0},
        {"scan: free, held", {false, true}, By::Scan, 1},
        {"first start: held, free", {true, false}, By::Start, 2},
        {"first start: held alone", {true}, By::Start, 0},
        {"removal of the open port: held, free, free", {true, false, false}, By::Removal, 3},
        {"removal of the open port: held, free", {true, false}, By::Removal, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dataPath(QStringLiteral("_StartupLog.log")));
        dialogs.messages.clear();
        std::vector<std::unique_ptr<QSerialPort>> holders;
        QStringList captions;
        for (int n = 1; n <= 3; ++n) DeleteSetting(QStringLiteral("ComDevice%1").arg(n));
        for (int n = 1; n <= int(c.held.size()); ++n) {
            PtyBus& bus = deviceOn(n);
            captions << QStringLiteral("COM%1").arg(n);
            if (!c.held[n - 1]) continue;
            holders.push_back(std::make_unique<QSerialPort>(bus.portPath()));
            ASSERT_TRUE(holders.back()->open(QIODevice::ReadWrite)) << holders.back()->errorString().toStdString();
        }
        const QString named = cannotOpenText(*buses_[buses_.size() - c.held.size()], 1, 3057);
        SaveSetting(QStringLiteral("ComSettings"), QStringLiteral("9600,E,8,1"));
        SaveSetting(QStringLiteral("ComPort"), 0);
        engine().MSComm1().setCommPort(9);  // the port in use before, gone
        app::StartupLogging = true;
        switch (c.by) {
        case By::Scan: engine().scanComPorts(); break;
        case By::Start:
            shell.loading = true;
            engine().scanComPorts();
            shell.loading = false;
            engine().setIntialComPort();
            break;
        case By::Removal:
            engine().scanComPorts();
            ASSERT_TRUE(engine().MSComm1().isOpen());
            ASSERT_EQ(engine().MSComm1().commPort(), 2);
            engine().MSComm1().close();  // as the device went, before the system said so
            engine().onDeviceRemoval(3, QStringLiteral("COM2"));
            captions.removeAll(QStringLiteral("COM2"));
            break;
        }
        app::StartupLogging = false;

        EXPECT_EQ(shell.comCaptions(), captions + QStringList{scanCaption()}) << "every device stays listed";
        if (c.opened > 0) {
            EXPECT_TRUE(engine().MSComm1().isOpen());
            EXPECT_EQ(engine().MSComm1().commPort(), c.opened);
            EXPECT_EQ(shell.comValues().value(shell.selected), c.opened);
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.value(0).text.toStdString();
        } else {
            EXPECT_FALSE(engine().MSComm1().isOpen());
            EXPECT_EQ(shell.selected, 0);
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_EQ(dialogs.messages[0].text,
                      LoadResString(10007).replace(QStringLiteral("%%"), QStringLiteral("1")) + QStringLiteral(" - ") +
                          named);
        }
        // The start-up log names the port the scan chose.
        const QString chosen = QStringLiteral("Couldn't reopen last COM port, reset to first in list: COM%1");
        if (c.by == By::Scan) {
            EXPECT_TRUE(startupLog().contains(chosen.arg(std::max(c.opened, 1)))) << startupLog().toStdString();
        }
        if (engine().MSComm1().isOpen()) engine().MSComm1().close();
    }
}

// The open port's device goes, told first by the system or by a failing read: each other listed port is tried
// anew and the first that opens takes its place, so a device another program took after the list was made is
// passed over as one it held then. The one box says what was done: the port opened in its place, or that the port
// opens again when its device is back, naming the device another program holds. The device that comes back is then
// treated as the box said: offered, or opened again without a question.
TEST_F(ComPorts, WhenTheOpenPortGoesTheFirstOtherPortThatOpensNowTakesItsPlaceAndTheBoxSaysSo) {
    enum class Held { SinceTheScan, TakenAfterIt };
    enum class Noticed { ByTheSystem, ByARead };
    for (const Held held : {Held::SinceTheScan, Held::TakenAfterIt})
        for (const bool freePortAfter : {true, false})
            for (const Noticed noticed : {Noticed::ByTheSystem, Noticed::ByARead}) {
                SCOPED_TRACE(QStringLiteral("COM1 held %1, %2 free port after it, noticed by %3")
                                 .arg(held == Held::SinceTheScan ? "since the scan" : "from after it")
                                 .arg(freePortAfter ? "a" : "no")
                                 .arg(noticed == Noticed::ByTheSystem ? "the system" : "a read")
                                 .toStdString());
                engine_.reset();
                shell.com = {{scanCaption(), 0}};
                shell.selected = 0;
                dialogs.messages.clear();
                for (int n = 1; n <= 3; ++n) DeleteSetting(QStringLiteral("ComDevice%1").arg(n));
                PtyBus& taken = deviceOn(1);
                if (freePortAfter) deviceOn(2);
                QTemporaryDir dir;
                // The interface's device, under a name the system keeps while it is away.
                const QString device = dir.filePath(QStringLiteral("ttyInterface"));
                auto interface = std::make_unique<PtyBus>();
                ASSERT_TRUE(QFile::link(interface->slavePath(), device));
                SaveSetting(QStringLiteral("ComDevice3"), device);
                QSerialPort other(taken.portPath());
                const auto takeCom1 = [&] {
                    ASSERT_TRUE(other.open(QIODevice::ReadWrite)) << other.errorString().toStdString();
                };
                if (held == Held::SinceTheScan) {
                    ASSERT_NO_FATAL_FAILURE(takeCom1());
                }
                engine().scanComPorts();
                shell.selected = int(shell.comValues().indexOf(3));  // the user chooses COM3
                engine().Cbo_COM_Click(true);
                ASSERT_TRUE(engine().MSComm1().isOpen());
                ASSERT_EQ(engine().MSComm1().commPort(), 3);
                if (held == Held::TakenAfterIt) {
                    ASSERT_NO_FATAL_FAILURE(takeCom1());
                }
                const QString com1InUse = cannotOpenText(taken, 1, 3057);
                dialogs.messages.clear();

                interface->hangUp();
                ASSERT_TRUE(QFile::remove(device));
                if (noticed == Noticed::ByARead) {
                    ASSERT_TRUE(waitUntil([&] { return !dialogs.messages.isEmpty(); }, 5000)) << "the read failed";
                }
                engine().onDeviceRemoval(3, QStringLiteral("COM3"));

                QString told = (noticed == Noticed::ByARead ? LoadResString(10014) + QLatin1Char(' ') : QString()) +
                               LoadResString(3054, 1).replace(QStringLiteral("%%"), QStringLiteral("COM3")) +
                               QLatin1Char(' ');
                if (freePortAfter)
                    told += LoadResString(3054, 2).replace(QStringLiteral("##"), QStringLiteral("COM2"));
                else
                    told += LoadResString(3054, 3).replace(QStringLiteral("%%"), QStringLiteral("COM3")) +
                            QLatin1Char(' ') + LoadResString(3054, 4) + QLatin1Char(' ') + com1InUse;
                ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(1).text.toStdString();
                EXPECT_EQ(dialogs.messages[0].text, told);
                EXPECT_FALSE(dialogs.messages[0].text.contains(LoadResString(9900))) << "no error report offered";
                const QStringList listed = freePortAfter ? QStringList{"COM1", "COM2", scanCaption()}
                                                         : QStringList{"COM1", scanCaption()};
                EXPECT_EQ(shell.comCaptions(), listed);
                EXPECT_EQ(engine().MSComm1().isOpen(), freePortAfter);
                if (freePortAfter) {
                    EXPECT_EQ(shell.portText, QStringLiteral("COM2"));
                }
                EXPECT_EQ(shell.comValues().value(shell.selected), freePortAfter ? 2 : 1)
                    << "the port opened, or the device named, is the one chosen in the list";

                // The same device is back.
                PtyBus back;
                ASSERT_TRUE(QFile::link(back.slavePath(), device));
                engine().onDeviceArrival(3, QStringLiteral("COM3"));  // the question is answered No
                ASSERT_TRUE(engine().MSComm1().isOpen());
                if (freePortAfter) {
                    ASSERT_EQ(dialogs.messages.size(), 2);
                    EXPECT_EQ(dialogs.messages[1].text, LoadResString(3051)
                                                                .replace(QStringLiteral("%%"), QStringLiteral("COM3"))
                                                                .replace(QStringLiteral("##"), device) +
                                                            QLatin1Char(' ') + LoadResString(3052));
                    EXPECT_EQ(engine().MSComm1().commPort(), 2);
                } else {
                    EXPECT_EQ(dialogs.messages.size(), 1) << "no question";
                    EXPECT_EQ(engine().MSComm1().commPort(), 3);
                }
                engine().MSComm1().close();
            }
}

TEST_F(ComPorts, ADeviceThisUserMayNotOpenIsListedNamedWithTheReasonAndOpensOnceAllowed) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: a device's permissions do not stop root opening it";
    PtyBus& bus = deviceOn(1);
    QFile device(bus.slavePath());
    const QFileDevice::Permissions mode = device.permissions();
    ASSERT_TRUE(device.setPermissions({}));
    expectNamedAtTheStartAndOpenedOnceReleased(bus, 3058, [&] { device.setPermissions(mode); });
}

// A start of this program that is closing holds the stored port's device: it finishes a coding there, or it closes
// with the port still open. The start says so in a notice that needs no answer, never sends the user to close that
// program (which would leave the device half-coded), and opens the port by itself once that start has gone; the
// notice goes then. A device another program holds is named as before.
TEST_F(ComPorts, APortAClosingStartHoldsOpensOnceThatStartHasGoneAndANoticeSaysSoMeanwhile) {
    struct Case {
        const char* name;
        bool closingStartHolds;
        bool finishingCoding;
        QString told;  // empty: the box that names the device another program holds
    };
    const Case cases[] = {
        {"finishing a coding", true, true, kFinishingOnCom1},
        {"closing", true, false, kClosingOnCom1},
        {"another program", false, false, {}},
    };
    ClosingStartStandIn closing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell.com = {{scanCaption(), 0}};
        shell.selected = 0;
        dialogs.messages.clear();
        PtyBus& bus = deviceOn(1);
        closing.held = c.closingStartHolds ? bus.portPath() : QStringLiteral("/dev/ttyElsewhere");
        closing.finishingCoding = c.finishingCoding;
        engine().setClosingInstances(&closing);
        QSerialPort holder(bus.portPath());  // the closing start's open port
        ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();
        const QString inUse = cannotOpenText(bus, 1, 3057);
        startWithCom1Stored();

        EXPECT_FALSE(engine().MSComm1().isOpen());
        // A port waited for is named as one that opens later, its tip in the notice's words.
        EXPECT_EQ(shell.portText, c.told.isEmpty() ? QString() : QStringLiteral("COM1") + QChar(0x2026));
        EXPECT_EQ(shell.portTip, c.told);
        ASSERT_EQ(dialogs.messages.size(), 1);
        if (c.told.isEmpty()) {
            EXPECT_EQ(dialogs.messages[0].text,
                      LoadResString(10007).replace(QStringLiteral("%%"), QStringLiteral("1")) + QStringLiteral(" - ") +
                          inUse);
            EXPECT_TRUE(dialogs.messages[0].notice.isEmpty());
            EXPECT_FALSE(closing.watched);
        } else {
            EXPECT_EQ(dialogs.messages[0].text, c.told);
            EXPECT_EQ(dialogs.messages[0].style, box::Information | box::OkOnly);
            const QString notice = dialogs.messages[0].notice;
            EXPECT_FALSE(notice.isEmpty()) << "the program goes on beneath it";
            EXPECT_TRUE(dialogs.noticeUp(notice));

            holder.close();
            closing.leave();
            ASSERT_TRUE(waitUntil([&] { return engine().MSComm1().isOpen(); }));
            EXPECT_EQ(engine().MSComm1().commPort(), 1);
            EXPECT_EQ(shell.portText, QStringLiteral("COM1"));
            EXPECT_EQ(shell.portTip, QString());
            EXPECT_FALSE(dialogs.noticeUp(notice));
            EXPECT_EQ(dialogs.messages.size(), 1);
            EXPECT_TRUE(waitUntil([&] { return !closing.watched; })) << "the watch is let go";
        }
        EXPECT_EQ(linesWith(QStringLiteral("Close that program")), c.told.isEmpty() ? 1 : 0);
        engine_.reset();
        log.lines.clear();
    }
}

// While the port waits for a closing start, the user chooses another port, or the open port's device goes: the
// port chosen is the one that stays open, and a box that names the held device says that it opens once the closing
// start has gone, and it does.
TEST_F(ComPorts, WhatTheUserOrTheLineDoesWhileAClosingStartHoldsAPort) {
    ClosingStartStandIn closing;
    PtyBus& held = deviceOn(1);
    PtyBus& other = deviceOn(2);
    closing.held = held.portPath();
    engine().setClosingInstances(&closing);
    QSerialPort holder(held.portPath());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();
    startWithCom1Stored();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString notice = dialogs.messages[0].notice;
    ASSERT_TRUE(dialogs.noticeUp(notice));

    // The user chooses COM2: no longer waited for, the notice goes, and COM1 is not opened when the start goes.
    shell.selected = int(shell.comValues().indexOf(2));
    engine().Cbo_COM_Click(true);
    ASSERT_TRUE(engine().MSComm1().isOpen());
    EXPECT_FALSE(dialogs.noticeUp(notice));
    EXPECT_FALSE(closing.watched);
    closing.leave();  // nothing is watched: nothing happens

    // COM2's device goes while COM1 is held: the box names the closing start, and COM1 opens once it has gone.
    other.hangUp();
    ASSERT_TRUE(QFile::remove(other.portPath()));
    engine().onDeviceRemoval(3, QStringLiteral("COM2"));
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].text,
              LoadResString(3054, 1).replace(QStringLiteral("%%"), QStringLiteral("COM2")) + QLatin1Char(' ') +
                  LoadResString(3054, 3).replace(QStringLiteral("%%"), QStringLiteral("COM2")) + QLatin1Char(' ') +
                  LoadResString(3054, 4) + QLatin1Char(' ') + kFinishingOnCom1);
    EXPECT_FALSE(engine().MSComm1().isOpen());
    holder.close();
    closing.leave();
    ASSERT_TRUE(waitUntil([&] { return engine().MSComm1().isOpen(); }));
    EXPECT_EQ(engine().MSComm1().commPort(), 1);
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(linesWith(QStringLiteral("Close that program")), 0);
    engine().MSComm1().close();
}

// The notice that no serial device is there stays while none opens and goes once one does: it is no longer true.
TEST_F(ComPorts, TheNoDeviceNoticeGoesOnceAPortOpens) {
    engine().Cbo_COM_Click(true);
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString notice = dialogs.messages[0].notice;
    EXPECT_FALSE(notice.isEmpty()) << "the program goes on beneath it";
    EXPECT_TRUE(dialogs.noticeUp(notice));
    engine().setComPort(4);  // no device: a box, and still none open
    EXPECT_TRUE(dialogs.noticeUp(notice));

    deviceOn(5);
    dialogs.answers.enqueue(ResultYes);
    engine().onDeviceArrival(3, QStringLiteral("COM5"));
    ASSERT_TRUE(engine().MSComm1().isOpen());
    EXPECT_FALSE(dialogs.noticeUp(notice));
    engine().MSComm1().close();
}

TEST_F(ComPorts, APortPluggedInIsOfferedAndOpenedOnYes) {
    scanWithDevicesOn({3, 7});
    deviceOn(5);
    dialogs.answers.enqueue(ResultYes);
    engine().onDeviceArrival(3, QStringLiteral("com5"));
    EXPECT_EQ(shell.comCaptions(), (QStringList{"COM3", "COM5", "COM7", scanCaption()}));
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The box names the device path of the port.
    EXPECT_EQ(dialogs.messages[0].text, LoadResString(3051)
                                                .replace(QStringLiteral("%%"), QStringLiteral("com5"))
                                                .replace(QStringLiteral("##"), comDevicePath(5)) +
                                            QLatin1Char(' ') + LoadResString(3052));
    EXPECT_TRUE(dialogs.messages[0].text.contains(comDevicePath(5)));
    EXPECT_EQ(dialogs.messages[0].title, LoadResString(3050));
    EXPECT_EQ(box::buttonsOf(dialogs.messages[0].style), box::YesNo);
    EXPECT_EQ(engine().MSComm1().commPort(), 5);
    EXPECT_TRUE(engine().MSComm1().isOpen());

    // Again, answered No: listed once, the open port stays.
    engine().onDeviceArrival(3, QStringLiteral("COM5"));
    engine().setComPort(3);
    engine().onDeviceArrival(3, QStringLiteral("COM7"));
    EXPECT_EQ(shell.comValues(), (QList<int>{3, 5, 7, 0}));
    EXPECT_EQ(engine().MSComm1().commPort(), 3);
}

TEST_F(ComPorts, PortsAboveSixteenAndOtherDevicesAreRefusedOrIgnored) {
    scanWithDevicesOn({3});
    engine().onDeviceArrival(3, QStringLiteral("COM17"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, LoadResString(3051)
                                                .replace(QStringLiteral("%%"), QStringLiteral("COM17"))
                                                .replace(QStringLiteral("##"), comDevicePath(17)) +
                                            QStringLiteral("\r\n\r\n") + LoadResString(3053));
    EXPECT_EQ(box::buttonsOf(dialogs.messages[0].style), box::OkOnly);
    for (const auto& [type, name] : {std::pair{3, "LPT1"}, std::pair{2, "COM4"}, std::pair{3, "ttyUSB0"}}) {
        engine().onDeviceArrival(type, QString::fromLatin1(name));
        engine().onDeviceRemoval(type, QString::fromLatin1(name));
    }
    EXPECT_EQ(shell.comValues(), (QList<int>{3, 0}));
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(ComPorts, RemovingTheSelectedPortSelectsTheFirstAndTheLastStartsAScan) {
    scanWithDevicesOn({3, 7});
    engine().setIntialComPort();  // "ComPort" 0: the first entry
    EXPECT_EQ(engine().MSComm1().commPort(), 3);
    SaveSetting(QStringLiteral("ComPort"), 7);
    engine().setIntialComPort();
    EXPECT_EQ(shell.selected, 1);
    EXPECT_EQ(engine().MSComm1().commPort(), 7);

    engine().onDeviceRemoval(3, QStringLiteral("COM7"));
    EXPECT_EQ(shell.comValues(), (QList<int>{3, 0}));
    EXPECT_EQ(shell.selected, 0);
    EXPECT_EQ(engine().MSComm1().commPort(), 3);
    const int scansBefore = scansRun();
    engine().onDeviceRemoval(3, QStringLiteral("COM3"));
    EXPECT_EQ(scansRun(), scansBefore + 1);
}

TEST_F(ComPorts, EnterInTheSettingsBoxAppliesTheTypedSettings) {
    scanWithDevicesOn({3});
    PtyBus& bus = *buses_.back();
    engine().setIntialComPort();
    shell.settingsBox = QStringLiteral("19200, n, 7, 2");
    engine().Txt_ComSettings_Enter();
    EXPECT_TRUE(engine().MSComm1().isOpen());
    EXPECT_EQ(bus.lineSettings(), QStringLiteral("19200 baud, 2 stop bits"));
    EXPECT_EQ(shell.settingsBox, QStringLiteral("19200,N,7,2"));
    EXPECT_EQ(GetSetting(QStringLiteral("ComSettings"), {}), QStringLiteral("19200,N,7,2"));

    shell.settingsBox = QStringLiteral("9600;E;8;1");
    engine().Txt_ComSettings_Enter();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral(" - Invalid property value")));
    EXPECT_FALSE(dialogs.messages[0].text.contains(LoadResString(9900))) << "a mistyped text is no program fault";
    EXPECT_EQ(GetSetting(QStringLiteral("ComSettings"), {}), QStringLiteral("19200,N,7,2"));
    EXPECT_FALSE(engine().MSComm1().isOpen());
}

// A device named in the settings, plugged in while the program runs and pulled out again, through the system's
// notices alone: offered with its path and listed, then taken off the list; the open port is left as it was.
TEST_F(ComPorts, ADevicePluggedInAndOutIsOfferedListedAndTakenOffTheList) {
    scanWithDevicesOn({3});
    ASSERT_EQ(engine().MSComm1().commPort(), 3);
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("ttyAdapter"));
    SaveSetting(QStringLiteral("ComDevice5"), device);
    engine().startDeviceWatcher();

    PtyBus adapter;
    ASSERT_TRUE(QFile::link(adapter.slavePath(), device));
    dialogs.answers.enqueue(ResultNo);
    ASSERT_TRUE(waitUntil([&] { return !dialogs.messages.isEmpty(); }, 10000)) << "offered";
    EXPECT_EQ(dialogs.messages[0].text, LoadResString(3051)
                                                .replace(QStringLiteral("%%"), QStringLiteral("COM5"))
                                                .replace(QStringLiteral("##"), device) +
                                            QLatin1Char(' ') + LoadResString(3052));
    EXPECT_EQ(shell.comCaptions(), (QStringList{"COM3", "COM5", scanCaption()}));
    EXPECT_EQ(engine().MSComm1().commPort(), 3);

    adapter.hangUp();  // the terminal goes; its number stays taken, so no other terminal comes up under the link
    ASSERT_TRUE(waitUntil([&] { return shell.comValues() == QList<int>{3, 0}; }, 10000)) << "taken off the list";
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(engine().MSComm1().isOpen());
    EXPECT_EQ(engine().MSComm1().commPort(), 3);
}

// An interface that goes away (the far side of the line closes, an adapter is unplugged): the port closes, one
// plain message and an error line in the bus log, the status says so; once the same device is back the device
// watcher has the port opened again, without a question.
TEST_F(ComPorts, ADeviceThatGoesAwayIsReportedOnceAndOpenedAgainWhenItIsBack) {
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("ttyInterface"));  // the device's name, as the system keeps it
    auto first = std::make_unique<PtyBus>();
    ASSERT_TRUE(QFile::link(first->slavePath(), device));
    SaveSetting(QStringLiteral("ComDevice3"), device);
    engine().scanComPorts();
    ASSERT_TRUE(engine().MSComm1().isOpen());
    engine().startBusTimers();
    engine().startDeviceWatcher();
    const QByteArray frame = hexBytes("3F 03 68 00 54");
    first->send(frame);
    ASSERT_TRUE(waitUntil([&] { return rawLines().size() == 1; }));
    log.lines.clear();

    first->hangUp();
    ASSERT_TRUE(waitUntil([&] { return !dialogs.messages.isEmpty(); }, 2000));
    ASSERT_TRUE(waitUntil([&] { return shell.comCaptions() == QStringList{scanCaption()}; }, 2000))
        << "the watcher saw the device go";
    pumpFor(100);
    // No other port is listed: the box says the port opens again when its device is back.
    const QString gone = LoadResString(3054, 1).replace(QStringLiteral("%%"), QStringLiteral("COM3")) +
                         QLatin1Char(' ') + LoadResString(3054, 3).replace(QStringLiteral("%%"), QStringLiteral("COM3"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.endsWith(gone)) << dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(dialogs.messages[0].text.contains(LoadResString(9900))) << "no error report offered";
    EXPECT_EQ(box::buttonsOf(dialogs.messages[0].style), box::OkOnly);
    EXPECT_EQ(linesWith(QStringLiteral("! ERROR: ")), 2) << log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linesWith(gone), 1);
    EXPECT_FALSE(engine().MSComm1().isOpen());
    const QString goneState = LoadResString(1010) + QStringLiteral(": ") +
                              LoadResString(1023).replace(QStringLiteral("%%"), QStringLiteral("COM3"));
    engine().Tmr_Timer(LinkEngine::TmrBusState);
    EXPECT_EQ(shell.panels.value(panel::BusState), goneState) << "the bus state tick does not count idle seconds";
    EXPECT_QM_ERROR(engine().comSendTxMsg(frame), err::errComPortClosed);

    // The same device is back.
    PtyBus second;
    ASSERT_TRUE(QFile::remove(device));
    ASSERT_TRUE(QFile::link(second.slavePath(), device));
    ASSERT_TRUE(waitUntil([&] { return engine().MSComm1().isOpen(); }, 2000));
    EXPECT_EQ(engine().MSComm1().commPort(), 3);
    EXPECT_EQ(shell.comCaptions(), (QStringList{"COM3", scanCaption()}));
    EXPECT_EQ(dialogs.messages.size(), 1) << "no question, no second message";
    EXPECT_EQ(linesWith(QStringLiteral("! COM3 opened")), 1);
    shell.panels.remove(panel::BusState);
    engine().Tmr_Timer(LinkEngine::TmrBusState);
    EXPECT_FALSE(shell.panels.contains(panel::BusState));
    EXPECT_TRUE(shell.busStates.last().startsWith(QStringLiteral("idle"))) << shell.busStates.last().toStdString();
    second.send(frame);
    ASSERT_TRUE(waitUntil([&] { return rawLines().contains(BytesToHex(frame)); }));
}
