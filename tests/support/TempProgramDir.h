#pragma once
// A temporary program folder (QUILLMAR_PROGRAM_DIR) for the life of the fixture, with helpers that write
// language files into its lng folder as 8-bit Windows-1252 or UTF-16 LE text with its byte-order mark.
#include "frame/core/Cp1252.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace qmtest {

class TempProgramDir {
public:
    enum class Encoding { Cp1252, Utf16LE };

    TempProgramDir();
    ~TempProgramDir();
    TempProgramDir(const TempProgramDir&) = delete;
    TempProgramDir& operator=(const TempProgramDir&) = delete;

    QString path() const { return dir_.path(); }
    QString lngDir() const { return dir_.path() + QStringLiteral("/lng"); }

    // Writes lng/<fileName> with the lines joined by CR LF.
    QString writeLngFile(const QString& fileName, const QStringList& lines,
                         Encoding encoding = Encoding::Cp1252) const;

    QString writeRaw(const QString& fileName, const QByteArray& bytes) const;

    // A minimal valid language file: text 0 is the product name, text 1 the given display name.
    QString writeLanguage(const QString& code, const QString& displayName = QStringLiteral("Language"),
                          Encoding encoding = Encoding::Cp1252) const;

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_;
};

}  // namespace qmtest
