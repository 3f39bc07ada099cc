/*
 * Moves whole files through the Windows-1252 codec and turns failed opens and writes into one
 * numbered error.
 */
#include "frame/FileHelpers.h"

#include "frame/Cp1252.h"
#include "frame/QmError.h"

#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {
constexpr qint32 kFileError = 75;  // "Path/File access error"
}  // namespace

void raiseFileError(const QFileDevice& file) {
    raiseError(kFileError, QStringLiteral("Path/File access error: %1 (%2)").arg(file.fileName(), file.errorString()));
}

QString FileText(const QString& path) {
    return chain(u"FileText", [&] {
        QFile file(path);
        // Tested before opening, so that a missing file returns an empty text instead of raising.
        if (!file.exists()) return QString();
        if (!file.open(QIODevice::ReadOnly)) raiseFileError(file);
        return fromCp1252(file.readAll());
    });
}

void WriteBinaryFile(const QString& path, const QString& text) {
    QFile file(path);
    // Truncate empties the file on opening, so the old content is already gone if the write below
    // fails.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) raiseFileError(file);
    const QByteArray bytes = toCp1252(text);
    if (file.write(bytes) != bytes.size()) raiseFileError(file);
}

bool IsFolder(const QString& path) {
    if (path.isEmpty()) return false;
    return QFileInfo(path).isDir();
}

}  // namespace qm
