/*
 * Reads and writes files as a whole and turns failures into path/file access errors with a
 * readable reason. A writer object opens a hidden file beside its target in the constructor, fills
 * it through write() and renames it over the target in commit(). Its file pointer carries the
 * state: while it is set there is something to discard, and once it is empty the destructor has
 * nothing to do. Failures inside the writer go through fail(), which cleans up before it throws.
 */
#include "frame/core/FileHelpers.h"

#include "frame/core/Cp1252.h"
#include "frame/core/Language.h"
#include "frame/core/QmError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace qm {

namespace {

// Handing out a reference lets setWriteFileMaker() swap the maker in place, and the local static
// is built on first use, so the order of static initialisation does not matter.
WriteFileMaker& writeFileMaker() {
    static WriteFileMaker maker;
    return maker;
}

constexpr int kTextNotChanged = 3110;
constexpr int kTextNotWritten = 3111;

QString accessErrorText(const QString& fileName, const QString& reason) {
    return QStringLiteral("Path/File access error: %1 (%2)").arg(fileName, reason);
}
QString accessErrorText(const QFileDevice& file, const QString& reason) {
    return accessErrorText(file.fileName(), reason);
}

// A short write can leave error() at NoError, and errorString() would then give no useful reason.
QString writeFailureReason(const QFileDevice& file) {
    return file.error() == QFileDevice::NoError ? QStringLiteral("not all bytes could be written")
                                                : file.errorString();
}

// A name for the new file beside the target that no file has: hidden, and telling what it is should it be left.
QString newFileNameBeside(const QString& target) {
    const QFileInfo info(target);
    // The same folder keeps commit()'s rename within one file system, which it needs. For
    // "/d/a.txt" and the random number 0x1f the name is "/d/.a.txt.0000001f.part".
    return info.absoluteDir().filePath(
        QStringLiteral(".%1.%2.part").arg(info.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                QLatin1Char('0')));
}
}  // namespace

void raiseFileError(const QFileDevice& file) { raiseError(err::PathFileAccess, accessErrorText(file, file.errorString())); }

QmError fileWriteError(const QFileDevice& file) {
    return QmError(err::PathFileAccess, accessErrorText(file, writeFailureReason(file)), kProductName);
}

std::unique_ptr<QFile> newWriteFile(const QString& path) {
    // An empty std::function tests false, so plain files need no maker installed.
    if (const WriteFileMaker& maker = writeFileMaker()) return maker(path);
    return std::make_unique<QFile>(path);
}

WriteFileMaker setWriteFileMaker(WriteFileMaker maker) { return std::exchange(writeFileMaker(), std::move(maker)); }

QString FileText(const QString& path) {
    return chain(u"FileText", [&] {
        QFile file(path);
        // Tested before open(), so a missing file is told apart from one that cannot be read,
        // which raises.
        if (!file.exists()) return QString();
        if (!file.open(QIODevice::ReadOnly)) raiseFileError(file);
        return fromCp1252(file.readAll());
    });
}

void WriteBinaryFile(const QString& path, const QString& text) {
    WholeFileWriter file(path);
    file.write(toCp1252(text));
    file.commit();
}

WholeFileWriter::WholeFileWriter(const QString& target, Mode mode) : target_(target) {
    const QFileInfo info(target);
    existed_ = info.exists();
    // A link is followed: the file it names gets the new content and the link stays.
    replaces_ = existed_ ? info.canonicalFilePath() : info.absoluteFilePath();
    // Renaming over a device would put a plain file in its place. A folder lands here as well and
    // then fails at open().
    inPlace_ = existed_ && !QFileInfo(replaces_).isFile();
    // Thrown directly and not through fail(), because the outcome sentence would have no file to
    // name.
    if (target.isEmpty())
        throw QmError(err::PathFileAccess, accessErrorText(target, QStringLiteral("no file name")), kProductName);
    if (inPlace_) {
        file_ = newWriteFile(replaces_);
        if (!file_->open(mode == Mode::Extend ? QIODevice::Append : QIODevice::WriteOnly)) fail(file_->errorString());
        return;
    }
    // NewOnly refuses a name that is taken, so no other file is overwritten. Only such a clash
    // leads to another random name; a missing folder or a lack of rights raises at once.
    for (int attempt = 0; attempt < 8; ++attempt) {
        file_ = newWriteFile(newFileNameBeside(replaces_));
        if (file_->open(QIODevice::WriteOnly | QIODevice::NewOnly)) break;
        if (file_->error() != QFileDevice::OpenError || !QFile::exists(file_->fileName()))
            fail(file_->errorString());
    }
    // Reached with a closed file only when all eight names were taken.
    if (!file_->isOpen()) fail(file_->errorString());
    if (!existed_) return;
    // The new file takes the place of the old one with the old one's permissions.
    file_->setPermissions(QFile::permissions(replaces_));
    if (mode == Mode::Extend) {
        QFile earlier(replaces_);
        if (!earlier.open(QIODevice::ReadOnly)) fail(earlier.errorString());
        QByteArray chunk;
        while (!(chunk = earlier.read(1 << 20)).isEmpty()) write(chunk);
        // read() gives an empty array at the end and on an error alike. Without this test a read
        // error would pass for the end, and commit() would replace the target with a shortened
        // copy.
        if (earlier.error() != QFileDevice::NoError) fail(earlier.errorString());
    }
}

WholeFileWriter::~WholeFileWriter() { discard(); }

bool WholeFileWriter::isOpen() const { return file_ && file_->isOpen(); }

void WholeFileWriter::write(QByteArrayView bytes) {
    if (!isOpen()) fail(QStringLiteral("the file is closed"));
    // QFile buffers, so bytes accepted here can still fail at the flush() in commit().
    if (file_->write(bytes.data(), bytes.size()) != bytes.size()) fail(writeFailureReason(*file_));
}

void WholeFileWriter::commit() {
    if (!isOpen()) fail(QStringLiteral("the file is closed"));
    // The bytes are on the disk before the new file takes the old one's place.
    if (!file_->flush()) fail(writeFailureReason(*file_));
    // Without the sync, a power loss soon after the rename could leave the target's name on
    // incomplete content. Devices are left out, as many do not support fsync. The reason is built
    // from errno before fail() makes further calls that could change it.
    if (!inPlace_ && ::fsync(file_->handle()) != 0) fail(QString::fromLocal8Bit(std::strerror(errno)));
    file_->close();
    // close() returns nothing, so a failure in it shows only in error().
    if (file_->error() != QFileDevice::NoError) fail(writeFailureReason(*file_));
    if (inPlace_) {
        file_.reset();
        return;
    }
    std::error_code error;
    // On POSIX the rename replaces the target in one step: another process sees the old content or
    // the new, never a mixture. The overload with an error code does not throw, so a failure also
    // reaches fail() and the new file is removed.
    std::filesystem::rename(QFile::encodeName(file_->fileName()).toStdString(),
                            QFile::encodeName(replaces_).toStdString(), error);
    if (error) fail(QString::fromStdString(error.message()));
    file_.reset();
}

// May be called repeatedly. A target written in place must not be removed, and bytes it has
// already taken cannot be called back.
void WholeFileWriter::discard() noexcept {
    if (!file_) return;
    file_->close();
    if (!inPlace_) file_->remove();
    file_.reset();
}

QString WholeFileWriter::outcomeText() const {
    // LoadResString() has already replaced its own tokens such as "%%vbCrLf", so a "%%" still
    // present marks the place of the file name.
    return LoadResString(existed_ ? kTextNotChanged : kTextNotWritten)
        .replace(QLatin1String("%%"), QDir::toNativeSeparators(target_));
}

// Discards first, so the new file is gone even if looking up the outcome text raises. The
// constructor depends on this too, since a constructor that throws does not get its destructor
// run.
void WholeFileWriter::fail(const QString& reason) {
    discard();
    raised_ = true;
    throw QmError(err::PathFileAccess,
                  accessErrorText(target_, reason) + QStringLiteral("\r\n\r\n") + outcomeText(), kProductName);
}

QmError WholeFileWriter::failed(const QmError& error) {
    discard();
    // An error from fail() already ends with the outcome sentence; without the flag it would
    // appear twice.
    if (raised_) return error;
    return QmError(error.number(), error.description() + QStringLiteral("\r\n\r\n") + outcomeText(),
                   error.source(), error.helpRef());
}

bool IsFolder(const QString& path) {
    if (path.isEmpty()) return false;
    return QFileInfo(path).isDir();
}

}  // namespace qm
