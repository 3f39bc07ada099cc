// Out of line so that the file writing is compiled once, not in every test.
#include "support/TempProgramDir.h"

namespace qmtest {

// The flag is kept beside the value because qgetenv returns an empty array both for an unset
// variable and for one set to nothing.
TempProgramDir::TempProgramDir()
    : previous_(qgetenv("QUILLMAR_PROGRAM_DIR")), hadPrevious_(qEnvironmentVariableIsSet("QUILLMAR_PROGRAM_DIR")) {
    qputenv("QUILLMAR_PROGRAM_DIR", dir_.path().toLocal8Bit());
    // QFile creates no folders, so lng has to exist before the first write.
    QDir(dir_.path()).mkpath(QStringLiteral("lng"));
}

// Runs while dir_ still exists. Nested instances must end in reverse order, or an older value is
// put back too late.
TempProgramDir::~TempProgramDir() {
    if (hadPrevious_) qputenv("QUILLMAR_PROGRAM_DIR", previous_);
    else qunsetenv("QUILLMAR_PROGRAM_DIR");
}

QString TempProgramDir::writeLngFile(const QString& fileName, const QStringList& lines, Encoding encoding) const {
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QByteArray bytes;
    if (encoding == Encoding::Cp1252) {
        bytes = qm::toCp1252(text);
    } else {
        // The mark, then each UTF-16 unit low byte first: U+00E9 becomes E9 00.
        bytes = QByteArrayLiteral("\xFF\xFE");
        for (QChar c : text) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
    }
    return writeRaw(fileName, bytes);
}

// Writing the same name again replaces the earlier content.
QString TempProgramDir::writeRaw(const QString& fileName, const QByteArray& bytes) const {
    const QString path = lngDir() + QLatin1Char('/') + fileName;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    return path;
}

QString TempProgramDir::writeLanguage(const QString& code, const QString& displayName, Encoding encoding) const {
    // Code "de" gives Quillmarde.lng; one arg() call fills both %1 of text 1.
    return writeLngFile(QStringLiteral("Quillmar%1.lng").arg(code),
                        {QStringLiteral("! test language"), QStringLiteral("0;Quillmar"),
                         QStringLiteral("1;%1;%1").arg(displayName)},
                        encoding);
}

}  // namespace qmtest
