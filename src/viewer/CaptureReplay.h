#pragma once
// Plays a capture file (raw bus bytes as they came from the serial line) back through the receive path, as if
// the bytes had just arrived: the frames are cut, logged and shown in simulation mode, which is switched on for the
// replay only when it was off (not stored) and off again when the replay ends.
#include <QByteArray>
#include <QString>

namespace qm {

class LinkEngine;

// Replays `binFilename` into `link` in chunks of "AppBINfileReadChunkSize" bytes (default 128, 0 meaning 128)
// with the progress window, until the end or the user's Cancel; then the receive buffer is resolved, as when the
// line goes quiet. After a Cancel the log's last line says how many bytes of the file were replayed. A name ending ".HEX" (any case) holds the bytes
// as hex text; it is read whole first, and nothing is replayed when it is not hex. Failures (a file that cannot
// be read, a negative chunk size, text that is not hex, an error of the receive path) are raised to the caller
// with "readBinFile." in front of the source; simulation mode is as it was before the replay. Started while a
// received frame is being handled, the replay runs once that has ended and shows its own failure.
void readBinFile(LinkEngine& link, const QString& binFilename);

}  // namespace qm
