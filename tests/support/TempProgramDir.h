#pragma once
// A temporary program folder with a language file of the given texts (QUILLMAR_PROGRAM_DIR points at it while the
// object lives), and a clean settings store. Texts are "id;part1[;part2]" lines written as the program's 8-bit text.
#include "frame/Cp1252.h"
#include "frame/ProgramState.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

namespace qmtest {

// Empties the settings store when made and when destroyed.
class CleanSettings {
public:
    CleanSettings() { clear(); }
    ~CleanSettings() { clear(); }
    CleanSettings(const CleanSettings&) = delete;
    CleanSettings& operator=(const CleanSettings&) = delete;
    static void clear() {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillmar"), QStringLiteral("Quillmar"));
        s.clear();
        s.sync();
    }
};

class TempProgramDir {
public:
    explicit TempProgramDir(const QStringList& lines = {}, const QString& language = QStringLiteral("EN"))
        : previous_(qgetenv("QUILLMAR_PROGRAM_DIR")), hadPrevious_(qEnvironmentVariableIsSet("QUILLMAR_PROGRAM_DIR")),
          language_(language) {
        QDir(dir_.path()).mkpath(QStringLiteral("lng"));
        qputenv("QUILLMAR_PROGRAM_DIR", dir_.path().toLocal8Bit());
        previousLanguage_ = qm::app::CurrentLanguage;
        qm::app::CurrentLanguage = language;
        writeLanguage(lines);
    }
    ~TempProgramDir() {
        qm::app::CurrentLanguage = previousLanguage_;
        if (hadPrevious_) qputenv("QUILLMAR_PROGRAM_DIR", previous_);
        else qunsetenv("QUILLMAR_PROGRAM_DIR");
    }
    TempProgramDir(const TempProgramDir&) = delete;
    TempProgramDir& operator=(const TempProgramDir&) = delete;

    // Replaces the language file with "0;Quillmar", "1;<language>" and the given lines.
    void writeLanguage(const QStringList& lines) const { writeLanguage(language_, lines); }
    void writeLanguage(const QString& language, const QStringList& lines) const {
        QStringList all{QStringLiteral("0;Quillmar"), QStringLiteral("1;") + language};
        all += lines;
        QFile f(path() + QStringLiteral("/lng/Quillmar") + language.toUpper() + QStringLiteral(".lng"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(qm::toCp1252(all.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }

    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_;
    QString language_;
    QString previousLanguage_;
};

}  // namespace qmtest
