/*
 * Translates between the positions chosen in the language and gender lists and the bytes the GT
 * stores, and judges the GT's replies about them. On the way in, a reply is reduced to three slot
 * bytes and each byte to two positions. On the way out, a slot is either coded afresh or copied
 * from the last reading, depending on whether its lists still show that reading. The functions
 * keep no state: the caller holds the last reading and passes it in, or null for none.
 */
#include "coding/nav/NavLanguageCoding.h"

#include "bus/Frame.h"
#include "bus/Reply.h"
#include "coding/nav/NavCodingBlock.h"
#include "frame/core/ByteText.h"
#include "frame/core/QmError.h"

namespace qm::nav {

namespace {
const QString kReadReply = QStringLiteral("3B 0C 3F A0 00 01 04 01 00 00 04 01 FF 56");
// Positions count from 1, so position 7 is index 6 of the array.
constexpr int kFirstGroup = 7;   // reply positions of slotBytes 1 to 3
constexpr int kSecondGroup = 11;

// The reply's length that covers a group of slotBytes and the checksum after it.
constexpr int lengthFor(int group) { return group + kLanguageSlots; }

// The reply must already be known to reach the end of the group; both callers check its length
// first.
bool allEmpty(const QByteArray& reply, int group) {
    for (int i = 0; i < kLanguageSlots; ++i)
        if (Ebyte(reply, group + i) != kNoLanguage) return false;
    return true;
}

LanguageSlots slotsAt(const QByteArray& reply, int group) {
    LanguageSlots slotBytes{};
    for (int i = 0; i < kLanguageSlots; ++i) slotBytes[i] = Ebyte(reply, group + i);
    return slotBytes;
}
}  // namespace

// The order of the tests carries the rule: position 0 is accepted before the gender is looked at,
// so {0, -1} passes while {4, -1} gives NoGender.
LanguageProblem languageProblem(const LanguageChoice& c) {
    if (c.language < 0) return LanguageProblem::NoLanguageChosen;
    if (c.language == kNoLanguagePosition) return LanguageProblem::None;  // the gender does not matter
    if (c.language > kMaxLanguagePosition) return LanguageProblem::LanguageOutOfRange;
    if (c.gender < 0) return LanguageProblem::NoGender;
    if (c.gender > kMaxGenderPosition) return LanguageProblem::GenderOutOfRange;
    return LanguageProblem::None;
}

quint8 slotByte(const LanguageChoice& c) {
    if (languageProblem(c) != LanguageProblem::None) raiseError(err::InvalidPropertyValue);
    if (c.language == kNoLanguagePosition) return kNoLanguage;
    // Language 4 with gender 1 gives 4 + 128 = 0x84. The highest result is 15 + 128 = 0x8F, so a
    // language never collides with 0xFF.
    return quint8(c.language + (c.gender == 1 ? kMaleVoice : 0));
}

LanguageChoice choiceFromSlotByte(quint8 slot) {
    // Caught before the split, which would otherwise read 0xFF as language 15 with no known voice.
    if (slot == kNoLanguage) return {kNoLanguagePosition, -1};
    const int language = slot & 0x0F;
    const int voice = slot & 0xF0;
    // 0x84 gives {4, 1}, 0x80 gives {-1, 1} and 0x23 gives {3, -1}.
    return {language == kNoLanguagePosition ? -1 : language, voice == 0 ? 0 : voice == kMaleVoice ? 1 : -1};
}

// Only positions are compared, so lists that were changed and then set back count as untouched
// again.
bool userChoice(int i, const LanguageChoices& choices, const LanguageShown* shown) {
    return !shown || choices[i] != shown->choices[i];
}

int firstUncodableSlot(const LanguageChoices& choices, const LanguageShown* shown) {
    // A slot left as read is passed over even when a list has no selection, so a byte the lists
    // cannot show does not block coding the other slots.
    for (int i = 0; i < kLanguageSlots; ++i)
        if (userChoice(i, choices, shown) && languageProblem(choices[i]) != LanguageProblem::None) return i;
    return -1;
}

// Call firstUncodableSlot first, because slotByte raises 380 for a bad choice. A slot read as 0x23
// and left alone goes back as 0x23; once gender 0 is chosen it becomes 0x03.
LanguageSlots slotsToWrite(const LanguageChoices& choices, const LanguageShown* shown) {
    LanguageSlots slotBytes{};
    for (int i = 0; i < kLanguageSlots; ++i)
        slotBytes[i] = userChoice(i, choices, shown) ? slotByte(choices[i]) : shown->slotBytes[i];
    return slotBytes;
}

QByteArray languageReadCommand() { return QByteArray(1, char(kReadLanguages)); }

QByteArray languageWriteCommand() { return QByteArray("\x07\x01\xFF", 3); }

QByteArray languageWriteBytes(const LanguageSlots& slotBytes) {
    QByteArray bytes;
    for (quint8 s : slotBytes) bytes.append(char(s));
    bytes.append('\0');
    return bytes;
}

LanguageReading languageSlotsFromReply(const QByteArray& reply) {
    CheckResponse(reply, lengthFor(kFirstGroup));
    LanguageReading reading;
    reading.secondGroup = allEmpty(reply, kFirstGroup);
    const int group = reading.secondGroup ? kSecondGroup : kFirstGroup;
    // The first check covered only 10 bytes, and the second group needs 14.
    CheckResponse(reply, lengthFor(group));
    reading.slotBytes = slotsAt(reply, group);
    return reading;
}

bool languageReadBackMatches(const QByteArray& reply, const LanguageSlots& written) {
    if (reply.size() < lengthFor(kFirstGroup)) return false;
    const bool noneWritten = written == LanguageSlots{kNoLanguage, kNoLanguage, kNoLanguage};
    // The read rule would move on to the second group here and could find other languages there,
    // so only the first group is tested.
    if (noneWritten) return allEmpty(reply, kFirstGroup);
    // A reply that ends before the second group counts as a mismatch; the call below would raise
    // an error for it.
    if (allEmpty(reply, kFirstGroup) && reply.size() < lengthFor(kSecondGroup)) return false;
    return languageSlotsFromReply(reply).slotBytes == written;
}

QString languageReadReply() { return kReadReply; }

QString languageReadBackReply(const LanguageSlots& written) {
    QByteArray frame = HexToBytes(kReadReply);
    for (int i = 0; i < kLanguageSlots; ++i) frame[kFirstGroup - 1 + i] = char(written[i]);
    // The old checksum no longer fits the changed slots, so it is dropped and worked out over the
    // new frame.
    frame.chop(1);
    frame.append(char(calcXorChecksum(frame)));
    return BytesToHex(frame);
}

// The two tables are not each other's inverse.
qint16 LanguageQuillmarToBMW(qint16 QuillmarLanguage) {
    // 5 goes out as 6, but the other table returns 6 as 6.
    switch (QuillmarLanguage) {
    case 5: return 6;
    case 6: return 9;
    case 7: return 10;
    default: return QuillmarLanguage;
    }
}

qint16 LanguageBMWTOQuillmar(qint16 BMWLanguage) {
    // 1, 5 and 8 all come back as 1, so the device's number cannot be recovered from the result.
    switch (BMWLanguage) {
    case 5: return 1;
    case 7: return 2;
    case 8: return 1;
    default: return BMWLanguage;
    }
}

}  // namespace qm::nav
