#pragma once
#include <QString>

namespace qm {

// The operating system as the error report, the About box and the bus-log header show it, for example
// "Debian GNU/Linux 12 (bookworm), linux 6.1.0-18-amd64, x86_64".
QString GetOSVersionText();

}  // namespace qm
