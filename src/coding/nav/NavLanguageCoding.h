#pragma once
// The GT's three navigation languages as bytes: one slot byte per language packs the positions chosen in the
// slot's language and voice-gender lists. Built for the write, read from the reply to request 06, and compared
// after a write. Pure: no window, no bus.
#include <QByteArray>
#include <QString>

#include <array>

namespace qm::nav {

inline constexpr int kLanguageSlots = 3;
// The GT's reply to the language read: 3B, LL, 3F, A0, nine bytes holding both groups of slots, checksum.
inline constexpr int kLanguageReplyLength = 14;
inline constexpr quint8 kNoLanguage = 0xFF;
inline constexpr int kNoLanguagePosition = 0;    // the first entry of a language list names no language
inline constexpr int kMaxLanguagePosition = 15;  // the low nibble of a slot byte
inline constexpr int kMaxGenderPosition = 1;     // the high bit of a slot byte
inline constexpr quint8 kMaleVoice = 0x80;

using LanguageSlots = std::array<quint8, kLanguageSlots>;

// The positions of one slot's two lists, -1 meaning no selection.
struct LanguageChoice {
    int language = -1;
    int gender = -1;
    bool operator==(const LanguageChoice&) const = default;
};
using LanguageChoices = std::array<LanguageChoice, kLanguageSlots>;

// Why a choice cannot be coded.
enum class LanguageProblem { None, NoLanguageChosen, NoGender, GenderOutOfRange, LanguageOutOfRange };

// None when the choice can be coded: no language (position 0, whatever the gender), or a language of position 1
// to 15 with gender 0 or 1.
LanguageProblem languageProblem(const LanguageChoice& choice);
// The slot byte of a choice that can be coded: 0xFF for no language, else language + 128 x gender. A choice with
// a problem raises 380.
quint8 slotByte(const LanguageChoice& choice);
// The positions a slot byte selects, each list only where it names exactly what the byte holds: 0xFF is no
// language (position 0) with no gender; otherwise the language is the low nibble and the gender the high bit. A
// list that cannot show its part of the byte is left without a selection: the device's language 0 (position 0
// names no language), and every high nibble but 0 and 8.
LanguageChoice choiceFromSlotByte(quint8 slot);

// The slots as last read from the GT, and the choices the lists showed for them.
struct LanguageShown {
    LanguageSlots slotBytes{};
    LanguageChoices choices{};
};
// True when slot `i` holds a choice of the user's: nothing was read, or its lists no longer show what was read.
bool userChoice(int i, const LanguageChoices& choices, const LanguageShown* shown);
// The slot bytes to write: a slot still showing what was read is written back as read, any other is coded from
// its choice. The first slot (counted from 0) of the user's whose choice cannot be coded, or -1 when none.
int firstUncodableSlot(const LanguageChoices& choices, const LanguageShown* shown);
LanguageSlots slotsToWrite(const LanguageChoices& choices, const LanguageShown* shown);

// Request 06 and the write 07 01 FF L1 L2 L3 00.
inline constexpr quint8 kReadLanguages = 0x06;
QByteArray languageReadCommand();
QByteArray languageWriteCommand();                       // 07 01 FF
QByteArray languageWriteBytes(const LanguageSlots& slotBytes);  // L1 L2 L3 00

// The slot bytes a reply to 06 holds: positions 7 to 9, or 11 to 13 when those three are all 0xFF (the second
// group). A reply too short for the slots it needs raises the too-short error; nothing is invented.
struct LanguageReading {
    LanguageSlots slotBytes{};
    bool secondGroup = false;
};
LanguageReading languageSlotsFromReply(const QByteArray& reply);

// True when the reply to 06 after a write shows the written slots: FF FF FF at 7 to 9 after writing no languages,
// otherwise the slots the read rule picks equal to the written ones.
bool languageReadBackMatches(const QByteArray& reply, const LanguageSlots& written);
// The canned read-back for simulation mode: the read's canned reply with the written slots at 7 to 9.
QString languageReadReply();
QString languageReadBackReply(const LanguageSlots& written);

// The program's language numbers and the device's; values outside the tables come back unchanged.
qint16 LanguageQuillmarToBMW(qint16 QuillmarLanguage);
qint16 LanguageBMWTOQuillmar(qint16 BMWLanguage);

}  // namespace qm::nav
