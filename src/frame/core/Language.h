#pragma once
// Language files: lng/<program name><CODE>.lng beside the program, one numbered text per line
// ("id;part1;part2;..."), 8-bit text or UTF-16 LE with its byte-order mark. Nothing is cached: every lookup
// reads the file anew.
#include <QString>
#include <QStringList>

namespace qm {

// Part `part` of text `id` in the language `languageCode`, with its tokens replaced. Part 0 reads as part 1. A
// missing text gives "Lng Text <id>.<part> not found", never an empty text. Raises (with "LoadResString." in
// front of the source) only when the lng folder is missing or the file cannot be opened.
QString LoadResString(const QString& languageCode, int id, int part = 1);
// The same in the current language.
QString LoadResString(int id, int part = 1);

// True for a code that may name a language file: two or three letters, then "-" and 2 to 8 letters or digits,
// any number of times ("EN", "de-AT"). Anything else could leave the lng folder and counts as no file.
bool IsSafeLanguageCode(const QString& languageCode);

// The language file of that code (upper-cased in the name); empty for a code that is not safe.
QString GetLngFilePath(const QString& languageCode);

// True when the file begins with the UTF-16 LE byte-order mark; false when it is missing or empty.
bool IsUnicodeFile(const QString& path);

// The first entry line of text `id`, trimmed; empty when there is none or the file is missing.
QString ReadLngLine(const QString& path, bool isUnicode, int id);

// Text 0 of the language: the product name a valid file carries.
QString GetLanguageProductName(const QString& languageCode);
// True when the language's file exists and carries exactly that product name.
bool IsValidLanguage(const QString& languageCode, const QString& productName);
// Text 1: the language's own name, or its plain-letter form (part 2) where part 1 cannot be shown.
QString GetLanguageDisplayName(const QString& languageCode);

// Names of the files in `folder` whose extension (after the last "."; a name without one is all extension)
// equals `extension` without regard to case, each followed by "\". Empty when the folder cannot be read.
QString ListFilesByExtension(const QString& folder, const QString& extension);

// Codes of the valid language files in the lng folder.
QStringList FindAvailableLanguages();

// The language to use for `wanted`: itself, its base code ("de" of "de-AT"), "EN", or the first available.
QString BestLanguageFit(const QString& wanted);

// The system's own caption for a standard button id; Linux has none, so always empty.
QString LoadUser32String(int id);

// Caption of a standard button (800 OK, 801 Cancel, 805 Yes, 806 No, 807 Close): the system's own, else the
// current language's text.
QString GetButtonCaption(int id);

}  // namespace qm
