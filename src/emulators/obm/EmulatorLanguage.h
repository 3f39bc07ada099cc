#pragma once
// The emulator language files: the words the emulated monitor shows, in files of their own under EmulatorLngs/
// beside the program, chosen with the setting AppEmulatorLngFile. A line is a comment ("!", ";" or "'" first),
// blank, or an entry: section number in characters 1-3, any separator but a blank, entry number in characters
// 5-8, then a blank and the text in double quotes. The first matching line wins; nothing is cached.
#include <QString>

#include <optional>

namespace qm::obm {

inline const QString kEmulatorLngSetting = QStringLiteral("AppEmulatorLngFile");
inline const QString kEmulatorLngFolder = QStringLiteral("EmulatorLngs");
// The stored form of the default file, relative to the program folder.
inline const QString kDefaultEmulatorLng = QStringLiteral("\\EmulatorLngs\\Lng_English.txt");

struct EntryNumber {
    int section = 0;
    int entry = 0;
    friend bool operator==(const EntryNumber&, const EntryNumber&) = default;
};

// The section and entry of a line; none for a comment or a blank line.
std::optional<EntryNumber> entryNumberOf(const QString& line);
// The text of an entry line: from its first blank on, trimmed, less the enclosing quotes. Raises 5 for a line
// without a blank or with less than the two quotes after it.
QString entryTextOf(const QString& line);

// The file in use: the program folder followed by the setting. A setting that leads outside EmulatorLngs/ (".."
// or an absolute path) gives the default file.
QString GetNavResourceFilename();
// The first entry line of the file with that section and entry, or empty (also for a missing file).
QString GetNavResourceTextLine(const QString& filename, int Section, int ResNumber);
// The entry's text; raises 5 ("GetNavResourceText." in front of the source) for a missing file or entry.
QString GetNavResourceText(const QString& filename, int Section, int ResNumber);
// The languages of the folder: "display name\file name" per file, joined by "!", files in the folder's order.
// Raises 5 ("GetNavListOfLngFiles." in front) when the folder holds no language file.
QString GetNavListOfLngFiles();
// The setting's value for a file of the folder: "\EmulatorLngs\" + its name.
QString emulatorLngSettingFor(const QString& fileName);
// The file name part of the setting in use ("Lng_English.txt"), after the same check as GetNavResourceFilename.
QString currentEmulatorLngFile();

}  // namespace qm::obm
