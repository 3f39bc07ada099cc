#pragma once
// Whole files as bytes, for tests that write a fixture file and read back what the program wrote.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace qmtest {

// Writes `bytes` to `path` (replacing the file, or after what it holds with QIODevice::Append) and returns the
// path.
inline QString writeFileBytes(const QString& path, const QByteArray& bytes,
                              QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Truncate) {
    QFile f(path);
    EXPECT_TRUE(f.open(mode)) << path.toStdString();
    EXPECT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
    return path;
}
inline void appendFileBytes(const QString& path, const QByteArray& bytes) {
    writeFileBytes(path, bytes, QIODevice::Append);
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readFileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace qmtest
