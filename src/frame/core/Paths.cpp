/*
 * Works out the program and data folders afresh on each call, a non-empty environment variable
 * taking precedence over the default. The data folder's default is tied to the program folder, so
 * overriding the latter can move both.
 */
#include "frame/core/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qm {

QString exeName() { return QStringLiteral("Quillmar"); }

QString programDir() {
    const QString over = qEnvironmentVariable("QUILLMAR_PROGRAM_DIR");
    if (!over.isEmpty()) return QDir::cleanPath(over);
    return QCoreApplication::applicationDirPath();
}

QString programPath(const QString& relative) { return programDir() + QLatin1Char('/') + relative; }

QString dataDir() {
    QString dir = qEnvironmentVariable("QUILLMAR_DATA_DIR");
    if (dir.isEmpty()) {
        const QFileInfo program(programDir());
        dir = program.isDir() && program.isWritable()
                  ? program.absoluteFilePath()
                  : QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    }
    QDir().mkpath(dir);
    return QDir::cleanPath(dir);
}

QString dataPath(const QString& relative) { return dataDir() + QLatin1Char('/') + relative; }

QString fileNamePart(const QString& path) {
    // A missing separator gives -1, so with neither present the cut is -1 and mid(0) returns the
    // whole text.
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

}  // namespace qm
