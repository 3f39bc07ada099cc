#pragma once
// Whole-file reads and writes of 8-bit text, and a folder test.
#include <QString>

class QFileDevice;

namespace qm {

// The whole file as 8-bit text. A missing file gives an empty text and creates nothing; other failures
// raise an error with "FileText." in front of the source.
QString FileText(const QString& path);

// Replaces the file's content with the text, one byte per character; creates the file when missing.
void WriteBinaryFile(const QString& path, const QString& text);

// Raises 75 "Path/File access error" naming the file and the system's reason.
[[noreturn]] void raiseFileError(const QFileDevice& file);

// True when the path exists and is a folder; never fails.
bool IsFolder(const QString& path);

}  // namespace qm
