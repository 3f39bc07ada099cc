#include "frame/core/FileHelpers.h"

#include "frame/core/Cp1252.h"
#include "frame/core/QmError.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace qm {

namespace {

WriteFileMaker& writeFileMaker() {
    static WriteFileMaker maker;
    return maker;
}

QString accessErrorText(const QFileDevice& file, const QString& reason) {
    return QStringLiteral("Path/File access error: %1 (%2)").arg(file.fileName(), reason);
}
}  // namespace

void raiseFileError(const QFileDevice& file) { raiseError(err::PathFileAccess, accessErrorText(file, file.errorString())); }

QmError fileWriteError(const QFileDevice& file) {
    const QString reason = file.error() == QFileDevice::NoError ? QStringLiteral("not all bytes could be written")
                                                                : file.errorString();
    return QmError(err::PathFileAccess, accessErrorText(file, reason), kProductName);
}

void writeAllBytes(QFileDevice& file, QByteArrayView bytes) {
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) throw fileWriteError(file);
}

void finishWrite(QFileDevice& file) {
    if (!file.flush()) throw fileWriteError(file);
    file.close();
    if (file.error() != QFileDevice::NoError) throw fileWriteError(file);
}

std::unique_ptr<QFile> newWriteFile(const QString& path) {
    if (const WriteFileMaker& maker = writeFileMaker()) return maker(path);
    return std::make_unique<QFile>(path);
}

WriteFileMaker setWriteFileMaker(WriteFileMaker maker) { return std::exchange(writeFileMaker(), std::move(maker)); }

QString FileText(const QString& path) {
    return chain(u"FileText", [&] {
        QFile file(path);
        if (!file.exists()) return QString();
        if (!file.open(QIODevice::ReadOnly)) raiseFileError(file);
        return fromCp1252(file.readAll());
    });
}

void WriteBinaryFile(const QString& path, const QString& text) {
    const std::unique_ptr<QFile> file = newWriteFile(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) raiseFileError(*file);
    writeAllBytes(*file, toCp1252(text));
    finishWrite(*file);
}

bool IsFolder(const QString& path) {
    if (path.isEmpty()) return false;
    return QFileInfo(path).isDir();
}

}  // namespace qm
