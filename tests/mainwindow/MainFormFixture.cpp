// Out of line so that the fixture's set-up and its texts are compiled once, not in every main-window test.
#include "MainFormFixture.h"

namespace qmtest {

// A line is an id, a semicolon and the text, and some carry a second text after another semicolon,
// as 1001 does. The tests compare with these words: id 33 is read back as "Ready" on a status
// panel, 1022 as the port list's "Scan for ports", 10015 as the box of a start without a device. A
// change here needs the same change there.
QStringList mainWindowTexts() {
    return {
        "30;Sending", "31;Waiting for reply", "32;Receiving", "33;Ready", "34;Logging", "35;Closing",
        "100;&File", "101;&Edit", "102;&View", "103;&Scan", "104;&Code", "105;St&atus", "106;&Tools", "107;&Window",
        "108;&Help", "110;&New Live Data Session", "111;&Open", "113;&Save", "120;Cu&t", "121;&Copy", "122;&Paste",
        "125;&Find", "130;&Grid View", "131;&Text View", "135;Tool&bars", "144;&Service Information",
        "145;&Vehicle ID", "180;&Simulation Mode", "187;Message E&ditor", "189;&Options", "208;First link;https://a",
        "209;Second link;https://b", "220;Cu&t", "221;&Copy", "222;&Paste", "223;&Insert", "224;De&lete",
        "225;&Details", "226;Select &All", "230;&Standard", "231;&Buffer", "232;Scroll live data",
        "233;Pause live data", "234;&Customize", "240;&First", "241;&Previous", "242;&Next", "243;&Last",
        "270;&AutoFilter", "1001;COM port;Choose the COM port", "1002;Settings;Serial line settings",
        "1003;Bus protocol;Protocol tip", "1010;Bus", "1011;busy", "1012;idle", "1013;asleep", "1014;s",
        "1016;Expert Mode", "1018;Battery", "1019;Auto ! I/K-Bus!D-Bus ", "1020;Workbench", "1022;Scan for ports",
        "3030;Low battery", "3031;The battery voltage is low.", "3032;Voltage", "3033;Charge the battery.",
        "10015;No COM port was found.",
    };
}

// The setters return what they replace, so saving and installing are one step. The public fields
// are declared above these three pointers, so `calls` and the switches already exist when `this`
// is handed out.
RecordingMainServices::RecordingMainServices()
    : previousServices_(qm::setMainServices(this)),
      previousOpener_(qm::setLiveDataOpener(this)),
      previousJobs_(qm::setDiagnosticsJobs(nullptr)) {}

// Two recorders must end in the reverse order of their making; otherwise the later one would put
// back a pointer to one that is gone.
RecordingMainServices::~RecordingMainServices() {
    qm::setMainServices(previousServices_);
    qm::setLiveDataOpener(previousOpener_);
    qm::setDiagnosticsJobs(previousJobs_);
}

void RecordingMainServices::checkForUpdatesIfDue(qm::QuillmarMainForm&) {
    calls << QStringLiteral("checkForUpdatesIfDue silent=%1").arg(qm::app::SilentUpdate);
}

// The error comes before the base's load, so it arises at the very point where the main window
// calls this hook.
void RecordingMainServices::loadStartupScript(qm::QuillmarMainForm& form) {
    if (startupScriptError) qm::raiseError(startupScriptError);
    MainServices::loadStartupScript(form);
}

// The optional is tested for being set, not for its value: 0 plays a script without events, while
// unset asks the real engine.
int RecordingMainServices::scriptEventCount(qm::QuillmarMainForm& form) {
    return scriptEvents ? *scriptEvents : MainServices::scriptEventCount(form);
}

// The check mark follows the switch, but the item is enabled by the number of events: with 0 it is
// disabled even when turned on.
void RecordingMainServices::setScriptingState(qm::QuillmarMainForm& form, bool turnedOn) {
    if (!scriptEvents) {
        MainServices::setScriptingState(form, turnedOn);
        return;
    }
    QAction* enable = form.menuItem(QStringLiteral("mnuTSEnableScript"));
    enable->setChecked(turnedOn);
    enable->setEnabled(*scriptEvents > 0);
}

void RecordingMainServices::executeOnEvent(qm::QuillmarMainForm&, qint16 kind) {
    calls << QStringLiteral("executeOnEvent %1").arg(kind);
}

void RecordingMainServices::readBinFile(qm::QuillmarMainForm& form, const QString& binFilename) {
    if (!recordFileJobs) return MainServices::readBinFile(form, binFilename);
    calls << QStringLiteral("readBinFile ") + binFilename;
}

void RecordingMainServices::readLogFile(qm::QuillmarMainForm& form, const QString& logFilename, qint16 mode,
                                        const QString& outputFilename) {
    if (!recordFileJobs) return MainServices::readLogFile(form, logFilename, mode, outputFilename);
    calls << QStringLiteral("readLogFile %1 %2 %3").arg(logFilename).arg(mode).arg(outputFilename);
}

// This returns to its caller, so the code after the call still runs and a test can count two ends.
void RecordingMainServices::endProgram(qm::QuillmarMainForm&) { ++programEnds; }

void RecordingMainServices::newLiveDataSession(qm::QuillmarMainForm&) { calls << "newLiveDataSession"; }

// The guards and sandboxes are members, so they stand before this body changes any program state.
// The old data folder is read in the initializer, before the next line overwrites it.
MainFormTest::MainFormTest() : previousData_(qgetenv("QUILLMAR_DATA_DIR")) {
    qputenv("QUILLMAR_DATA_DIR", data_.path().toLocal8Bit());
    qm::app::AppTitle = QStringLiteral("Quillmar");
    qm::app::AppVersionText = QStringLiteral("2.9.183.Beta");
    qm::app::DebugMode = qm::app::VerboseDebugMode = qm::app::ExpertMode = qm::app::E31Mode = false;
    qm::app::SimulationMode = qm::app::DeveloperMode = qm::app::StartupLogging = false;
    qm::app::BetaBuild = true;
    qm::app::BusProtocol = qm::app::ProtocolAuto;
    qm::app::CommandLine.clear();
    qm::app::CurrentLanguage = QStringLiteral("EN");
    // Written before any window exists, because the load reads it. A test that needs more texts
    // calls writeTexts again before its own load.
    writeTexts(mainWindowTexts());
    // No serial device: the machine's own ports stay out of the tests.
    qm::setSystemSerialDeviceSource([] { return QStringList(); });
}

// The window goes first, while the data folder and the device source are still the test's. As a
// member it would be destroyed only after this body had put both back.
MainFormTest::~MainFormTest() {
    form.reset();
    qm::setSystemSerialDeviceSource({});
    qputenv("QUILLMAR_DATA_DIR", previousData_);
}

// The new window is built before the assignment deletes the old one, and a reference from an
// earlier call is then invalid.
qm::QuillmarMainForm& MainFormTest::makeForm(const QString& commandLine) {
    form = std::make_unique<qm::QuillmarMainForm>();
    form->setCommandLine(commandLine);
    return *form;
}

// `form` is set before the load begins, so a callback that runs during the load can already look
// at the window.
qm::QuillmarMainForm& MainFormTest::loadForm(const QString& commandLine) {
    makeForm(commandLine).MDIForm_Load();
    return *form;
}

void MainFormTest::giveStandInCommands(const QStringList& names) const {
    for (const QString& name : names)
        if (!form->hasCommand(name)) form->setCommand(name, [] {});
}

void MainFormTest::writeTexts(const QStringList& lines) const {
    program_.writeLngFile(QStringLiteral("QuillmarEN.lng"), QStringList{"0;Quillmar", "1;English"} + lines);
}

// A log that cannot be opened gives an empty list, which is also what a start without start-up
// logging is expected to give.
QStringList MainFormTest::startupLogLines() const {
    QFile f(qm::dataPath(QStringLiteral("_StartupLog.log")));
    QStringList out;
    if (!f.open(QIODevice::ReadOnly)) return out;
    // The first 26 characters of a line stand before its text and are cut, so that texts can be
    // compared alone; a line no longer than that comes out empty.
    for (const QString& line : QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out << line.mid(26);
    return out;
}

QStringList MainFormTest::logFiles() const {
    return QDir(data_.path()).entryList({QStringLiteral("*_Log_*.log")}, QDir::Files);
}

}  // namespace qmtest
