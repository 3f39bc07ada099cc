#pragma once
// Re-reading a bus log: picks the raw frame lines out of a log file and counts them, writes a re-parsed log
// with the current decoder's lines, exports one delimited text line per frame, or writes the frames' bytes.
#include <QByteArray>
#include <QString>

class QWidget;

namespace qm {

class FileViewer;

enum LogReadMode : qint16 { LogReadCount = 0, LogReadReparse = 1, LogReadDelimited = 2, LogReadBinary = 3 };

// Reads `logFilename` in the given mode with the progress window above `owner`; modes 2 and 3 write `outputFilename`,
// mode 1 writes reparsedLogName(logFilename). A hex line followed by a discard warning is discarded data, not a frame:
// the re-parse copies both lines, the other modes skip them. A line in the form of a frame line that holds no hex bytes
// is copied by the re-parse and skipped by the other modes, which count it in their closing message. Modes 0 and 1 hide
// `outputForm`'s grid while reading and show it again with its counts afterwards. Reports its own failures in the
// common error box (owner: `owner`); an output that is the log itself is refused with a warning box before anything is
// written. The output replaces a file of its name only when the reading has ended well: after Cancel or a failure an
// earlier file holds what it held and a new one is not there, and the box says so (modes 2 and 3 say it after Cancel
// instead of "Action complete."), since a file cut at some line would pass for the whole log. Returns the number of
// frames taken (up to Cancel), or -1 after a failure or a refused output.
qint64 readLogFile(QWidget* owner, const QString& logFilename, qint16 mode, FileViewer* outputForm = nullptr,
                 const QString& outputFilename = {});

// One frame of the delimited export: the time stamp, then sender, length, receiver, the data bytes, the checksum
// and the decoded line, each of the last six in double quotes (quotes inside doubled), joined by `separator`. Every
// field is kept on one line; a time stamp that holds a quote or the separator is quoted too.
QString delimitedExportLine(const QString& time, const QByteArray& frame, const QString& separator);

// The re-parsed log beside the input: "x.log" gives "x(reparsed by <title> v<version>).log".
QString reparsedLogName(const QString& logFilename);

// True when both paths name one file (relative paths, "." and ".." parts and symbolic links resolved).
bool isSameFile(const QString& first, const QString& second);

}  // namespace qm
