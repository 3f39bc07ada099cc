#pragma once
// Whole-file reads and writes of 8-bit text, the file object of every file the program writes, the checks of
// every write, the writer of files that replace or extend an earlier one, and a folder test.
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
// that does not all reach the disk raises 75 and leaves the file as it was (WholeFileWriter).
void WriteBinaryFile(const QString& path, const QString& text);

// The file object (not yet opened) of a file the program writes while it runs: the bus log, and the new files of
// WholeFileWriter. Tests put a file in its place that fails as a full disk does.
std::unique_ptr<QFile> newWriteFile(const QString& path);
using WriteFileMaker = std::function<std::unique_ptr<QFile>(const QString& path)>;
// Installs the maker newWriteFile uses (empty: plain files) and returns the one it replaces.
WriteFileMaker setWriteFileMaker(WriteFileMaker maker);

// Raises 75 "Path/File access error" naming the file and the system's reason.
[[noreturn]] void raiseFileError(const QFileDevice& file);
// The error of a write that did not all reach the file: 75 naming the file and the system's reason (a write cut
// short leaves the system no reason to give: the text says so).
QmError fileWriteError(const QFileDevice& file);

// A file that is written whole or not at all. The bytes go to a new file in the target's folder (made through
// newWriteFile), which takes the target's place only in commit(); until then, and after Cancel or a failure, the
// target holds exactly what it held before, or does not exist. Every error it raises is 75 naming the target and
// ending with a sentence that says what became of the target (outcomeText). A target that exists but is no
// regular file (a device) is written in place.
class WholeFileWriter {
public:
    // Replace: the file's new content is what is written. Extend: what is written follows the target's content.
    enum class Mode { Replace, Extend };

    // Creates the new file; raises when it cannot be made (or, when extending, the target cannot be read).
    explicit WholeFileWriter(const QString& target, Mode mode = Mode::Replace);
    // Discards what was written unless committed.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Writes all of `bytes`; a write that takes fewer discards what was written and raises.
    void write(QByteArrayView bytes);
    // Puts the written file in the target's place; a failure discards it and raises.
    void commit();
    // Drops what was written; the target stays as it was. Never fails.
    void discard() noexcept;
    // The error `error` that ended the writing, after the writer has discarded: the writer's own errors as they
    // are, any other with the outcome sentence added to its description.
    QmError failed(const QmError& error);

    // Open while it takes bytes: not after commit, discard or a failed write.
    bool isOpen() const;
    const QString& target() const { return target_; }
    // "<target> has not been changed: ..." when the target existed, "<target> has not been written." when not
    // (native separators).
    QString outcomeText() const;

private:
    [[noreturn]] void fail(const QString& reason);

    QString target_;    // as the caller named it: every text names it so
    QString replaces_;  // the file the new one takes the place of (a link's target)
    bool existed_ = false;
    bool inPlace_ = false;
    bool raised_ = false;
    std::unique_ptr<QFile> file_;
};

// True when the path exists and is a folder; never fails.
bool IsFolder(const QString& path);

}  // namespace qm
