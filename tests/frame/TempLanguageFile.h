#pragma once
// A language file of the test's own in a temporary program folder, made the current language while it lives.
#include "frame/core/Cp1252.h"
#include "frame/core/ProgramState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qmtest {

class TempLanguageFile {
public:
    // `lines` are the file's entry lines after text 0 and 1, written as 8-bit text with CR LF line ends.
    explicit TempLanguageFile(const QStringList& lines)
        : oldProgramDir_(qgetenv("QUILLMAR_PROGRAM_DIR")), oldLanguage_(qm::app::CurrentLanguage) {
        QDir(dir_.path()).mkpath(QStringLiteral("lng"));
        QFile f(dir_.filePath(QStringLiteral("lng/QuillmarEN.lng")));
        if (f.open(QIODevice::WriteOnly))
            f.write(qm::toCp1252((QStringList{"0;Quillmar", "1;English"} + lines).join("\r\n") + "\r\n"));
        qputenv("QUILLMAR_PROGRAM_DIR", dir_.path().toLocal8Bit());
        qm::app::CurrentLanguage = QStringLiteral("EN");
    }
    ~TempLanguageFile() {
        if (oldProgramDir_.isEmpty()) qunsetenv("QUILLMAR_PROGRAM_DIR");
        else qputenv("QUILLMAR_PROGRAM_DIR", oldProgramDir_);
        qm::app::CurrentLanguage = oldLanguage_;
    }
    TempLanguageFile(const TempLanguageFile&) = delete;
    TempLanguageFile& operator=(const TempLanguageFile&) = delete;

private:
    QTemporaryDir dir_;
    QByteArray oldProgramDir_;
    QString oldLanguage_;
};

}  // namespace qmtest
