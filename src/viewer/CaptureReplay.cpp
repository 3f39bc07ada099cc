#include "viewer/CaptureReplay.h"

namespace qm {

void readBinFile(LinkEngine&, const QString&) {}

}  // namespace qm
