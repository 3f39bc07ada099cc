// Row filters and the auto-filter buttons of the viewer's grid.
#include "viewer/FileViewer.h"

namespace qm {

// The window has no auto-filter buttons to place yet.
void FileViewer::MSFlexGrid1_ColResize(int) {}

}  // namespace qm
