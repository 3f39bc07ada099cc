#pragma once
// Plays a capture file (raw bus bytes as they came from the serial line) back through the receive path, as if
// the bytes had just arrived: simulation mode is switched on first, the frames are cut, logged and shown.
#include <QByteArray>
#include <QString>

namespace qm {

class LinkEngine;

// Replays `binFilename` into `link` in chunks of "AppBINfileReadChunkSize" bytes (default 128, 0 meaning 128)
// with the progress window, until the end or the user's Cancel; then the receive buffer is resolved, as when the
// line goes quiet. A name ending ".HEX" (any case) holds the bytes
// as hex text; it is read whole first, and nothing is replayed when it is not hex. Failures (a file that cannot
// be read, a negative chunk size, text that is not hex, an error of the receive path) are raised to the caller
// with "readBinFile." in front of the source; simulation mode stays on.
void readBinFile(LinkEngine& link, const QString& binFilename);

}  // namespace qm
