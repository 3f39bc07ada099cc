// Test entry point shared by every test executable: an offscreen QApplication, and settings, data and runtime
// folders in a temporary directory so a test never touches the user's own. The program folder is the source
// tree, so texts come from the language files as they ship.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    // One screen as the smallest a user has, 1024 x 768 at 96 dpi, with window frames.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == QLatin1String("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QUILLMAR_SOURCE_DIR "/tests/support/OffscreenScreen.json");
    QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", (scratch.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (scratch.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("QUILLMAR_DATA_DIR", (scratch.path() + QStringLiteral("/quillmar-data")).toLocal8Bit());
    const QString runtime = scratch.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QUILLMAR_PROGRAM_DIR")) qputenv("QUILLMAR_PROGRAM_DIR", QUILLMAR_SOURCE_DIR);
    QStandardPaths::setTestModeEnabled(true);
    // Test mode alone would put every test process's settings into one shared ~/.qttest folder.
    const QString settingsDir = scratch.path() + QStringLiteral("/config");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmar"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
