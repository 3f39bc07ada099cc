#pragma once
// A temporary program folder (QUILLMAR_PROGRAM_DIR) for the life of the fixture, with helpers that write
// language files into its lng folder as 8-bit Windows-1252 or UTF-16 LE text with its byte-order mark.
#include "frame/Cp1252.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace qmtest {

class TempProgramDir {
public:
    enum class Encoding { Cp1252, Utf16LE };

    TempProgramDir()
        : previous_(qgetenv("QUILLMAR_PROGRAM_DIR")), hadPrevious_(qEnvironmentVariableIsSet("QUILLMAR_PROGRAM_DIR")) {
        qputenv("QUILLMAR_PROGRAM_DIR", dir_.path().toLocal8Bit());
        QDir(dir_.path()).mkpath(QStringLiteral("lng"));
    }
    ~TempProgramDir() {
        if (hadPrevious_) qputenv("QUILLMAR_PROGRAM_DIR", previous_);
        else qunsetenv("QUILLMAR_PROGRAM_DIR");
    }
    TempProgramDir(const TempProgramDir&) = delete;
    TempProgramDir& operator=(const TempProgramDir&) = delete;

    QString path() const { return dir_.path(); }
    QString lngDir() const { return dir_.path() + QStringLiteral("/lng"); }

    // Writes lng/<fileName> with the lines joined by CR LF.
    QString writeLngFile(const QString& fileName, const QStringList& lines, Encoding encoding = Encoding::Cp1252) const {
        const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        QByteArray bytes;
        if (encoding == Encoding::Cp1252) {
            bytes = qm::toCp1252(text);
        } else {
            bytes = QByteArrayLiteral("\xFF\xFE");
            for (QChar c : text) {
                bytes.append(char(c.unicode() & 0xFF));
                bytes.append(char(c.unicode() >> 8));
            }
        }
        return writeRaw(fileName, bytes);
    }

    QString writeRaw(const QString& fileName, const QByteArray& bytes) const {
        const QString path = lngDir() + QLatin1Char('/') + fileName;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
        return path;
    }

    // A minimal valid language file: text 0 is the product name, text 1 the given display name.
    QString writeLanguage(const QString& code, const QString& displayName = QStringLiteral("Language"),
                          Encoding encoding = Encoding::Cp1252) const {
        return writeLngFile(QStringLiteral("Quillmar%1.lng").arg(code),
                            {QStringLiteral("! test language"), QStringLiteral("0;Quillmar"),
                             QStringLiteral("1;%1;%1").arg(displayName)},
                            encoding);
    }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_;
};

}  // namespace qmtest
