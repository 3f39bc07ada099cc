#pragma once
// Whole-file reads and writes of 8-bit text, the file object of every file the program writes, the checks of
// every write, and a folder test.
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

class QFile;
class QFileDevice;

namespace qm {

class QmError;

// The whole file as 8-bit text. A missing file gives an empty text and creates nothing; other failures
// raise an error with "FileText." in front of the source.
QString FileText(const QString& path);

// Replaces the file's content with the text, one byte per character; creates the file when missing. A write
// that does not all reach the disk raises 75.
void WriteBinaryFile(const QString& path, const QString& text);

// The file object (not yet opened) of a file the program writes while it runs: the bus log, exports, saved
// texts. Tests put a file in its place that fails as a full disk does.
std::unique_ptr<QFile> newWriteFile(const QString& path);
using WriteFileMaker = std::function<std::unique_ptr<QFile>(const QString& path)>;
// Installs the maker newWriteFile uses (empty: plain files) and returns the one it replaces.
WriteFileMaker setWriteFileMaker(WriteFileMaker maker);

// Raises 75 "Path/File access error" naming the file and the system's reason.
[[noreturn]] void raiseFileError(const QFileDevice& file);
// The error of a write that did not all reach the file: 75 naming the file and the system's reason (a write cut
// short leaves the system no reason to give: the text says so).
QmError fileWriteError(const QFileDevice& file);
// Writes all of `bytes` to the open file; a write that takes fewer raises fileWriteError.
void writeAllBytes(QFileDevice& file, QByteArrayView bytes);
// Flushes and closes the file; raises fileWriteError when the bytes it held did not all reach the disk.
void finishWrite(QFileDevice& file);

// True when the path exists and is a folder; never fails.
bool IsFolder(const QString& path);

}  // namespace qm
