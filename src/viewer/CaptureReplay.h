#pragma once
// Plays a capture file (raw bus bytes as they came from the serial line) back through the receive path, as if
// the bytes had just arrived: simulation mode is switched on first, the frames are cut, logged and shown.
#include <QString>

namespace qm {

class LinkEngine;

// Replays `binFilename` into `link` in chunks of "AppBINfileReadChunkSize" bytes with the progress window.
// Failures are raised to the caller.
void readBinFile(LinkEngine& link, const QString& binFilename);

}  // namespace qm
