#include "support/SettingsSandbox.h"

#include "frame/core/SettingsKeys.h"

namespace qmtest {

void SettingsSandbox::clear() {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillmar"), QStringLiteral("Quillmar"));
    s.clear();
    s.sync();
    // An empty store is a fresh start: a bad value stored next is named again.
    qm::keys::forgetReportedSettings();
}

}  // namespace qmtest
