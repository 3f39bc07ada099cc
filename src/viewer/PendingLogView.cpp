// Stand-ins for the paged log view until its index and paging are in place: a log window opens empty.
#include "viewer/FileViewer.h"

namespace qm {

void FileViewer::readLogFile() { FileIsIndexed = false; }

void FileViewer::FillGrid(qint32, qint32, bool) {}

}  // namespace qm
