#include "viewer/LogExport.h"

namespace qm {

void readLogFile(QWidget*, const QString&, qint16, FileViewer*, const QString&) {}

}  // namespace qm
