#pragma once
// Empties the settings store (in the temporary XDG_CONFIG_HOME the test main sets) when a test begins and ends.
#include <QSettings>

namespace qmtest {

class SettingsSandbox {
public:
    SettingsSandbox() { clear(); }
    ~SettingsSandbox() { clear(); }
    SettingsSandbox(const SettingsSandbox&) = delete;
    SettingsSandbox& operator=(const SettingsSandbox&) = delete;

    static void clear() {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillmar"), QStringLiteral("Quillmar"));
        s.clear();
        s.sync();
    }
};

}  // namespace qmtest
