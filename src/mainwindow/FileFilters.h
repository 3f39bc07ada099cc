#pragma once
// File-dialog filters in the program's own form, "description|pattern|description|pattern|", and their
// conversion to the list the dialogs show.
#include <QString>
#include <QStringList>

#include <span>
#include <utility>

namespace qm {

// One filter pair: a description and an extension without its dot ("*" for every file).
using FilterPair = std::pair<QString, QString>;

// "desc (*.ext)|*.ext|" for each pair in order; the pairs end at the first empty description.
QString buildFileFilter(std::span<const FilterPair> pairs);

// The Open dialog's filter from a language text such as "Log files,log!Capture files,bin,hex": pieces split at
// "!", ended by the first empty one; in each the first "," parts the description (trimmed) from the extension,
// and further "," part further extensions ("Capture files (*.bin;*.hex)|*.bin;*.hex|"). A piece without ","
// is a description for every file.
QString openDialogFilter(const QString& languageText);

// "desc|pattern|desc|pattern|" as the dialogs' list: "desc (patterns)" per pair. Patterns are split at ";",
// "*.*" means every file, and each extension is offered in both letter cases, as file names on disk differ.
QStringList dialogFilters(const QString& filterText);

// The position (from 1) of the first pair whose extension is the last three characters of `fileName`; 0 when none.
int filterIndexForName(const QString& filterText, const QString& fileName);

}  // namespace qm
