#pragma once
// The per-user settings store: application "Quillmar", section "Settings", keys compared without regard to
// case, every read with a default. Every read asks the store, so a value written a moment ago is the one read;
// finding a key costs the same however many keys there are. Numbers are stored as decimal text and read back as
// the leading number of the text.
#include <QString>

#include <optional>

namespace qm {

QString GetSetting(const QString& key, const QString& defaultValue);
// The stored text; nothing when the key is absent.
std::optional<QString> GetSettingText(const QString& key);
// The leading number of the stored text, rounded to a whole number (half to even); the default when absent.
// The program reads its number keys through frame/core/SettingsKeys.h, which knows each key's range and default.
qint64 GetSettingInt(const QString& key, qint64 defaultValue);
void SaveSetting(const QString& key, const QString& value);
void SaveSetting(const QString& key, qint64 value);
// Deleting a key that does not exist is silent.
void DeleteSetting(const QString& key);
bool SettingExists(const QString& key);

// The INI file behind the store (for tests and the error report).
QString settingsFilePath();

// Moves the value of `oldKey` to `newKey` (replacing what it held) when the old key exists, then deletes the
// old key. An empty `newKey` only deletes.
void MigrateSetting(const QString& oldKey, const QString& newKey);

// Renames the keys of earlier versions; run once at every start.
void UpdateRegistry();

// Drops stored window bounds that must not survive: the telephone window's once per installation (the marker
// key keeps the version that did it), the radio window's at every start.
void CleanupWindowBoundsSettings();

// "AppFontViewerDefault": name, size in points, bold, italic, strikethrough, underline ("Lucida Console,10,0,0,0,0").
QString getDefaultDataViewerFont();

}  // namespace qm
