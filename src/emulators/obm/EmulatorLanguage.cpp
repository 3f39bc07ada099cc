/*
 * Looks up the emulated monitor's words in the language files, reading the file afresh for each
 * lookup. The stored setting is first turned into a checked path; the lines are then scanned for a
 * section and entry number, and the text is cut out of the first match. A scan without a match
 * hands on an empty line, which the text cutter turns into error 5, so a missing entry surfaces
 * there and not in the scan. The language list uses the same lookup, with section 0, entry 0 as a
 * file's display name.
 */
#include "emulators/obm/EmulatorLanguage.h"

#include "frame/core/Cp1252.h"
#include "frame/core/Language.h"
#include "frame/core/Paths.h"
#include "frame/core/QmError.h"
#include "frame/core/Rounding.h"
#include "frame/core/Settings.h"
#include "frame/core/ByteText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm::obm {

namespace {

// The number at the start of a text, as the classic Val reads it (leading blanks, a sign, digits, a fraction);
// 0 when there is none.
double leadingNumber(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) ++i;
    while (i < text.size() && text[i].isDigit()) ++i;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && text[i].isDigit()) ++i;
    }
    // Without digits the slice is empty or only a sign or point, the conversion fails and the
    // result is 0; " -12x" gives -12.
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0.0;
}

QString folderPath() { return QDir::cleanPath(programPath(kEmulatorLngFolder)); }

// The checked path of the setting's value, or empty when it leads outside the folder.
QString resolveSetting(const QString& value) {
    QString relative = value;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A leading slash passes because the default setting starts with one and is joined to the
    // program folder below; a drive path such as C:/x is refused.
    if (QDir::isAbsolutePath(relative) && !relative.startsWith(QLatin1Char('/'))) return {};
    const QString path = QDir::cleanPath(programDir() + QLatin1Char('/') + relative);
    // The closing slash stops a sibling folder whose name merely begins the same from passing the
    // prefix test, which needs cleanPath to have resolved ".." first.
    const QString folder = folderPath() + QLatin1Char('/');
    if (!path.startsWith(folder) || path.size() == folder.size()) return {};
    if (path.mid(folder.size()).contains(QLatin1Char('/'))) return {};
    return path;
}

}  // namespace

std::optional<EntryNumber> entryNumberOf(const QString& line) {
    if (line.trimmed().isEmpty()) return std::nullopt;
    const QChar first = line.at(0);
    if (first == QLatin1Char('!') || first == QLatin1Char(';') || first == QLatin1Char('\'')) return std::nullopt;
    // For 001,0029 "Menu" the first three characters give section 1 and the four after the
    // separator give entry 29.
    const double section = leadingNumber(QStringView(line).left(3));
    const double entry = line.size() > 4 ? leadingNumber(QStringView(line).mid(4, 4)) : 0.0;
    return EntryNumber{int(roundHalfEven(section)), int(roundHalfEven(entry))};
}

QString entryTextOf(const QString& line) {
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank < 0) raiseError(err::InvalidCall);
    const QString rest = line.mid(blank).trimmed();
    if (rest.size() < 2) raiseError(err::InvalidCall);
    // Drops the first and last character without looking at them: "Menu" in quotes is six
    // characters, of which the middle four remain, and a bare pair of quotes gives an empty text.
    return rest.mid(1, rest.size() - 2);
}

QString GetNavResourceFilename() {
    const QString path = resolveSetting(GetSetting(kEmulatorLngSetting, kDefaultEmulatorLng));
    return path.isEmpty() ? resolveSetting(kDefaultEmulatorLng) : path;
}

QString currentEmulatorLngFile() { return QFileInfo(GetNavResourceFilename()).fileName(); }

QString GetNavResourceTextLine(const QString& filename, int Section, int ResNumber) {
    return chain(u"GetNavResourceTextLine", [&]() -> QString {
        QFile file(filename);
        if (!file.exists()) return {};
        if (!file.open(QIODevice::ReadOnly))
            raiseError(err::FileNotFound, file.errorString(), filename);
        for (const QString& line : textLines(fromCp1252(file.readAll()))) {
            const std::optional<EntryNumber> number = entryNumberOf(line);
            if (number && number->section == Section && number->entry == ResNumber) return line;
        }
        return {};
    });
}

QString GetNavResourceText(const QString& filename, int Section, int ResNumber) {
    return chain(u"GetNavResourceText",
                 [&] { return entryTextOf(GetNavResourceTextLine(filename, Section, ResNumber)); });
}

QString GetNavListOfLngFiles() {
    return chain(u"GetNavListOfLngFiles", [&] {
        const QString folder = folderPath();
        const QStringList files =
            ListFilesByExtension(folder, QStringLiteral("txt")).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        if (files.isEmpty()) raiseError(err::InvalidCall);
        QStringList pieces;
        // One file without entry 0/0 raises and ends the whole list. A display name must hold
        // neither "\" nor "!", since the reader splits at both.
        for (const QString& file : files)
            pieces.append(GetNavResourceText(folder + QLatin1Char('/') + file, 0, 0) + QLatin1Char('\\') + file);
        return pieces.join(QLatin1Char('!'));
    });
}

QString emulatorLngSettingFor(const QString& fileName) {
    return QStringLiteral("\\EmulatorLngs\\") + fileName;
}

}  // namespace qm::obm
