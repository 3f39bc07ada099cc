#pragma once
// Empties the settings store (in the temporary XDG_CONFIG_HOME the test main sets) when a test begins and ends,
// and forgets which bad values the start-up log has named.
#include <QSettings>

namespace qmtest {

class SettingsSandbox {
public:
    SettingsSandbox() { clear(); }
    ~SettingsSandbox() { clear(); }
    SettingsSandbox(const SettingsSandbox&) = delete;
    SettingsSandbox& operator=(const SettingsSandbox&) = delete;

    static void clear();
};

}  // namespace qmtest
