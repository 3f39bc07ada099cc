#pragma once
// The real bus captures shipped with the project's shared test data.
#include <QByteArray>
#include <QFile>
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

}  // namespace qmtest
