#pragma once
// Re-reading a bus log: picks the raw frame lines out of a log file and counts them, writes a re-parsed log
// with the current decoder's lines, exports one delimited text line per frame, or writes the frames' bytes.
#include <QString>

class QWidget;

namespace qm {

class FileViewer;

enum LogReadMode : qint16 { LogReadCount = 0, LogReadReparse = 1, LogReadDelimited = 2, LogReadBinary = 3 };

// Reads `logFilename` in the given mode with the progress window; modes 2 and 3 write `outputFilename`.
// Reports its own failures in the common error box (owner: `owner`); an output that is the log itself is
// refused before anything is written.
void readLogFile(QWidget* owner, const QString& logFilename, qint16 mode, FileViewer* outputForm = nullptr,
                 const QString& outputFilename = {});

}  // namespace qm
