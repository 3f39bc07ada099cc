/*
 * Finds numbered texts in the language files and decides which language can be used. A lookup
 * turns the code into a path, tests the encoding, searches for the line with the id, splits it at
 * ";" and replaces the tokens in the chosen part. Button tokens lead back into the same lookup, so
 * a depth counter stops the recursion. The current language and the list of available ones are
 * read from the program state, so they must be set before the functions that rely on them are
 * called.
 */
#include "frame/core/Language.h"

#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/FileHelpers.h"
#include "frame/core/Paths.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/StartupLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <array>

namespace qm {

namespace {
constexpr qint32 kPathNotFound = 76;

QString notFoundText(int id, int part) { return QStringLiteral("Lng Text %1.%2 not found").arg(id).arg(part); }

// Opens a language file for reading. False when the file is missing from an existing folder; a missing folder
// or a file that exists but cannot be opened raises.
bool openLngFile(QFile& file) {
    // GetLngFilePath() gives an empty path for an unsafe code, which therefore counts as a missing
    // file and not as an error.
    if (file.fileName().isEmpty()) return false;
    const QFileInfo info(file.fileName());
    if (!info.exists()) {
        if (!info.dir().exists()) raiseError(kPathNotFound, QStringLiteral("Path not found: ") + info.absolutePath());
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) raiseFileError(file);
    return true;
}

// The whole file as text: UTF-16 LE without its byte-order mark, or 8-bit text.
QString fileText(QFile& file, bool isUnicode) {
    const QByteArray raw = file.readAll();
    if (!isUnicode) return fromCp1252(raw);
    QStringDecoder decode(QStringDecoder::Utf16LE);
    QString text = decode(raw);
    // A mark left in front would become part of the first line, and its id would no longer read as
    // a number.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

bool isCommentLine(QStringView line) {
    // A blank line is no comment: ReadLngLine() has to see it, because it ends the current entry.
    if (line.isEmpty()) return false;
    const QChar c = line.front();
    return c == QLatin1Char('!') || c == QLatin1Char(';') || c == QLatin1Char('\'');
}

struct Token {
    const char16_t* text;
    const char16_t* replacement;  // nullptr: a button caption or the program's title
    int buttonId;
};

// Replaced in this order, so "%%vbCrLf" is never split by "%%vbCr".
constexpr std::array<Token, 11> kTokens{{
    {u"%%vbTab", u"\t", 0},
    {u"%%vbCrLf", u"\r\n", 0},
    {u"%%vbCr", u"\r", 0},
    {u"%%vbLf", u"\n", 0},
    {u"%%vbNewLine", u"\r\n", 0},
    {u"%%appName", nullptr, 0},
    {u"%%vbYes", nullptr, 805},
    {u"%%vbNo", nullptr, 806},
    {u"%%vbOK", nullptr, 800},
    {u"%%vbCancel", nullptr, 801},
    {u"%%vbClose", nullptr, 807},
}};

// A button caption that holds a button token itself must not look itself up again (endless recursion).
int g_buttonCaptionDepth = 0;
// Counts in a constructor and destructor, so the depth also falls back when the lookup raises.
// Otherwise button tokens would stay unreplaced from then on.
struct ButtonCaptionLookup {
    ButtonCaptionLookup() { ++g_buttonCaptionDepth; }
    ~ButtonCaptionLookup() { --g_buttonCaptionDepth; }
};

QString replaceTokens(QString text) {
    for (const Token& t : kTokens) {
        const QString token = QString::fromUtf16(t.text);
        // Spares the work for tokens that do not occur, above all the button captions, which cost
        // a file read each.
        if (!text.contains(token)) continue;
        if (t.replacement) {
            text.replace(token, QString::fromUtf16(t.replacement));
        } else if (t.buttonId == 0) {
            text.replace(token, app::AppTitle);
        } else if (g_buttonCaptionDepth == 0) {
            // If text 805 itself held "%%vbYes", loading it would ask for caption 805 at depth 1;
            // there the token is left as it stands and the lookup ends. The caption comes from the
            // current language, even when the text around it was loaded for another one.
            const ButtonCaptionLookup lookup;
            text.replace(token, GetButtonCaption(t.buttonId));
        }
    }
    return text;
}
}  // namespace

QString LoadResString(const QString& languageCode, int id, int part) {
    // Field 0 of a line is its id, so the texts start at part 1.
    if (part == 0) part = 1;
    return chain(u"LoadResString", [&] {
        const QString path = GetLngFilePath(languageCode);
        const QString line = ReadLngLine(path, IsUnicodeFile(path), id);
        // value() gives an empty string past the last field. From the line "51;Note;Info", part 2
        // is "Info", while part 3 is empty and becomes "Lng Text 51.3 not found".
        const QString text = replaceTokens(line.split(QLatin1Char(';')).value(part));
        return text.isEmpty() ? notFoundText(id, part) : text;
    });
}

QString LoadResString(int id, int part) { return LoadResString(app::CurrentLanguage, id, part); }

bool IsSafeLanguageCode(const QString& languageCode) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})*$"));
    return pattern.match(languageCode).hasMatch();
}

QString GetLngFilePath(const QString& languageCode) {
    if (!IsSafeLanguageCode(languageCode)) return {};
    // Where the file system tells capitals from small letters, only a file with its code in
    // capitals is found: "de-AT" looks for a name ending in "DE-AT.lng".
    return programPath(QStringLiteral("lng/") + exeName() + languageCode.toUpper() + QStringLiteral(".lng"));
}

bool IsUnicodeFile(const QString& path) {
    QFile file(path);
    if (!openLngFile(file)) return false;
    // A file shorter than two bytes gives a shorter array, which does not match.
    return file.read(2) == QByteArrayLiteral("\xFF\xFE");
}

QString ReadLngLine(const QString& path, bool isUnicode, int id) {
    QFile file(path);
    if (!openLngFile(file)) return {};
    const QString text = fileText(file, isUnicode);
    // Starting at 0, and going back to 0 at a blank line, has an effect on text 0: the first blank
    // line already matches it and gives an empty result. Text 0 must therefore stand before any
    // blank line, and before any line without a number that precedes the first id.
    int currentId = 0;
    for (QStringView rest(text); !rest.isEmpty();) {
        const QStringView line = trimBlanks(takeLine(rest));
        if (isCommentLine(line)) continue;
        if (line.isEmpty()) {
            currentId = 0;
        } else {
            bool isNumber = false;
            // An id must fit a short, so 32767 is the highest. A line starting with "40000;" after
            // entry 12 counts as a further line of 12, and the search for 12 has already ended at
            // its first line.
            const short number = trimBlanks(line.left(line.indexOf(QLatin1Char(';')))).toShort(&isNumber);
            if (isNumber) currentId = number;
        }
        if (currentId == id) return line.toString();
    }
    return {};
}

QString GetLanguageProductName(const QString& languageCode) { return LoadResString(languageCode, 0, 1); }

bool IsValidLanguage(const QString& languageCode, const QString& productName) {
    const QString path = GetLngFilePath(languageCode);
    // The file test comes before the lookup so that a missing lng folder gives false;
    // LoadResString() would raise. A file that exists but cannot be opened still raises.
    return !path.isEmpty() && QFileInfo::exists(path) && GetLanguageProductName(languageCode) == productName;
}

QString GetLanguageDisplayName(const QString& languageCode) {
    return chain(u"GetLanguageDisplayName", [&] {
        const QString path = GetLngFilePath(languageCode);
        const QStringList fields = ReadLngLine(path, IsUnicodeFile(path), 1).split(QLatin1Char(';'));
        QString name = fields.value(1);
        const QString plainName = fields.value(2);
        if (name.isEmpty()) {
            // Part 1 is replaced only when its first two characters both turn into "?". A name in
            // Greek letters does, so its plain form from part 2 is shown; if part 2 is empty, part
            // 1 stays.
            name = plainName;
        } else if (name.size() >= 2 && toCp1252(QStringView(name).left(2)) == QByteArrayLiteral("??") &&
                   !plainName.isEmpty()) {
            // The 8-bit code page cannot show the name's own script.
            name = plainName;
        }
        if (name.isEmpty()) name = notFoundText(1, 1);
        return trimBlanks(name);
    });
}

QString ListFilesByExtension(const QString& folder, const QString& extension) {
    const QDir dir(folder);
    // QDir takes an empty path for the working directory, so without the first test the wrong
    // folder would be listed.
    if (folder.isEmpty() || !dir.exists() || !dir.isReadable()) return {};
    QString list;
    // Sorting without regard to case gives a fixed order, which FindAvailableLanguages() passes on
    // in its codes.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString nameExtension = dot < 0 ? name : name.mid(dot + 1);
        if (nameExtension.compare(extension, Qt::CaseInsensitive) == 0) list += name + QLatin1Char('\\');
    }
    return list;
}

QStringList FindAvailableLanguages() {
    WriteStartupLog(QStringLiteral("Finding available languages..."));
    const QString list = ListFilesByExtension(programPath(QStringLiteral("lng")), QStringLiteral("lng"));
    WriteStartupLog(QStringLiteral("List of available lng files created: ") + list);
    WriteStartupLog(QStringLiteral("Parsing lng file list..."));
    const QString exe = exeName();
    QStringList codes;
    for (const QString& name : list.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (!name.startsWith(exe, Qt::CaseInsensitive)) continue;
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // The code is what stands between the program name and the last dot. With a program name
        // of three letters, "appDE.lng" has its dot at 5 and gives "DE"; "app.lng" has it at 3,
        // holds no code and is skipped.
        if (dot <= exe.size()) continue;
        const QString code = name.mid(exe.size(), dot - exe.size());
        // An unsafe code or a missing text 0 gives the "not found" text here, which fails the
        // comparison.
        if (LoadResString(code, 0, 1) == kProductName) {
            codes.append(code);
            WriteStartupLog(QStringLiteral("Valid lng file found: ") + name);
        }
    }
    WriteStartupLog(QStringLiteral("Finding available languages done."));
    return codes;
}

QString BestLanguageFit(const QString& wanted) {
    if (IsValidLanguage(wanted, kProductName)) return wanted;
    const qsizetype dash = wanted.indexOf(QLatin1Char('-'));
    // "de-AT" gives "de" through the dash; a code without one is cut to two letters, so "deu" also
    // gives "de".
    const QString base = dash >= 0 ? wanted.left(dash) : wanted.left(2);
    if (IsValidLanguage(base, kProductName)) return base;
    const QString english = QStringLiteral("EN");
    if (IsValidLanguage(english, kProductName)) return english;
    // value() gives an empty string when no language is available, so callers must be ready for an
    // empty code.
    return app::AvailableLanguages.value(0);
}

QString LoadUser32String(int) { return {}; }

QString GetButtonCaption(int id) {
    const QString system = LoadUser32String(id);
    // The same number serves as the system's caption id and as the text id in the language file.
    return system.isEmpty() ? LoadResString(app::CurrentLanguage, id, 1) : system;
}

}  // namespace qm
