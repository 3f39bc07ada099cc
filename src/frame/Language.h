#pragma once
// Language files: lng/<program name><CODE>.lng beside the program, one numbered text per line.
#include <QString>

namespace qm {

// Part `part` of text `id` in the language `languageCode`, with its tokens replaced. Part 0 reads as part 1. A
// missing text gives "Lng Text <id>.<part> not found", never an empty text.
QString LoadResString(const QString& languageCode, int id, int part = 1);
// The same in the current language.
QString LoadResString(int id, int part = 1);

}  // namespace qm
