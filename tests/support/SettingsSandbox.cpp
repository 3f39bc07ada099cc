#include "support/SettingsSandbox.h"

namespace qmtest {

void SettingsSandbox::clear() {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillmar"), QStringLiteral("Quillmar"));
    s.clear();
    s.sync();
}

}  // namespace qmtest
