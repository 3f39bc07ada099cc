#pragma once
// The real bus captures shipped with the project's shared test data.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace qmtest {

inline QString testDataPath(const QString& relative) {
    return QStringLiteral(QUILLMAR_TESTDATA_DIR "/") + relative;
}

inline QByteArray readTestData(const QString& relative) {
    QFile f(testDataPath(relative));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The frames of a clean capture (no stray bytes), walked by their length bytes.
inline QList<QByteArray> captureFrames(const QByteArray& bytes) {
    QList<QByteArray> frames;
    qsizetype pos = 0;
    while (pos + 2 <= bytes.size()) {
        const qsizetype total = quint8(bytes[pos + 1]) + 2;
        if (pos + total > bytes.size()) break;
        frames.append(bytes.mid(pos, total));
        pos += total;
    }
    return frames;
}

}  // namespace qmtest
