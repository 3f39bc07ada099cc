#pragma once
// Whole files as bytes, for tests that write a fixture file and read back what the program wrote.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace qmtest {

// Writes `bytes` to `path` (replacing the file) and returns the path.
inline QString writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readFileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace qmtest
