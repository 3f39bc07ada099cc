// Typed message entries: length byte and checksum filled in and checked in the form of the bus protocol, pauses
// read and bounded, and every mistake of the user's answered with the text that explains it.
#include "scripting/MessagePrep.h"

#include "bus/BusOptions.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/ProgramState.h"

#include "support/ProgramStateGuard.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

constexpr int Auto = app::ProtocolAuto, IK = app::ProtocolIK, DBus = app::ProtocolDBus;

struct Case {
    const char* entry;  // UTF-8
    int protocol;
    const char* frame;  // expected hex text; "" for none
    int waitMs;
    int warning;  // the language text of the refusal; 0 when accepted
};

const Case kCases[] = {
    // Frames as typed, and with their placeholders filled in.
    {"80 04 BF 11 01 2B", IK, "80 04 BF 11 01 2B", 0, 0},
    {"80 LL BF 11 01 CK", Auto, "80 04 BF 11 01 2B", 0, 0},
    {"80 ll bf 11 01 ck", IK, "80 04 BF 11 01 2B", 0, 0},
    {"  80 LL BF 11 01 CS  ", IK, "80 04 BF 11 01 2B", 0, 0},
    {"68 LL 3B 23 \"Ab\" CK", IK, "68 05 3B 23 41 62 56", 0, 0},  // quoted text keeps its case
    {"68 LL 3B 23 \"Ab\" CK", DBus, "68 07 3B 23 41 62 54", 0, 0},
    {"80 LL 3B 23 \"\xE2\x82\xAC\" CK", IK, "80 04 3B 23 80 1C", 0, 0},  // the euro sign has an 8-bit code
    {"80 LL 00 CK", DBus, "80 04 00 84", 0, 0},
    // The length byte counts differently on the two buses.
    {"80 04 00 84", DBus, "80 04 00 84", 0, 0},
    {"80 04 00 84", IK, "", 0, 10003},
    {"80 04 00 84", Auto, "", 0, 10003},
    {"80 04 BF 11 01 2B", DBus, "", 0, 10020},  // the D-Bus wording of the rule
    {"80 04 BF 11 01 2B", Auto, "80 04 BF 11 01 2B", 0, 0},
    // Pauses.
    {"W500", IK, "", 500, 0},
    {"w250", DBus, "", 250, 0},
    {"W 250", Auto, "", 250, 0},
    {"W2.5", IK, "", 2, 0},  // halves to the even neighbour
    {"W1", IK, "", 1, 0},
    {"W65535", IK, "", 65535, 0},
    // Nothing to do.
    {"", IK, "", 0, 0},
    {"     ", DBus, "", 0, 0},
    // Mistakes.
    {"80 04 BF 11 01 2C", IK, "", 0, 10002},
    {"80 05 BF 11 01 2B", IK, "", 0, 10003},
    {"80 04 LL 11 01 CK", IK, "", 0, 10009},
    {"80 LL CK 11 01 2B", IK, "", 0, 10010},
    {"80 LL 3B \"A CK", IK, "", 0, 10011},
    {"80", IK, "", 0, 10012},                    // no length byte
    {"80  04 BF 11 01 2B", IK, "", 0, 10012},    // two blanks
    {"80 LL BF 100 01 CK", IK, "", 0, 10012},    // a byte above FF
    {"80 LL BF 1G 01 CK", IK, "", 0, 10012},     // not hex
    {"W99999999999", IK, "", 0, 10012},          // beyond 32 bits
    {"W0", IK, "", 0, 10012},                    // pauses the bus timer cannot make: refused, not passed on
    {"W", IK, "", 0, 10012},
    {"W-5", IK, "", 0, 10012},
    {"W70000", IK, "", 0, 10012},
    {"W0.4", IK, "", 0, 10012},
    {"80 LL 3B 23 \"\xCE\xA9\" CK", IK, "", 0, 10012},  // no 8-bit code: never sent as "?"
};

TEST(MessagePrep, EntriesBecomeFramesPausesOrRefusals) {
    const qmtest::ProgramStateGuard state;
    app::CurrentLanguage = QStringLiteral("EN");
    for (const Case& c : kCases) {
        const QString entry = QString::fromUtf8(c.entry);
        SCOPED_TRACE(entry.toStdString() + " protocol " + std::to_string(c.protocol));
        const PreparedEntry result = prepareMessageEntry(entry, c.protocol);
        EXPECT_EQ(BytesToHex(result.frame), QString::fromLatin1(c.frame));
        EXPECT_EQ(result.waitMs, c.waitMs);
        EXPECT_EQ(result.warningTextId, c.warning);
    }
}

TEST(MessagePrep, WarningShowsTheEntryExactlyAsTyped) {
    const qmtest::ProgramStateGuard state;
    app::CurrentLanguage = QStringLiteral("EN");
    const QString entry = QStringLiteral(" 80 04 bf 11 01 2c ");
    EXPECT_EQ(entryWarningText(10002, entry), LoadResString(10002) + QStringLiteral("\n\n") + entry +
                                                  QStringLiteral("\n\n") + LoadResString(10002, 2).trimmed());
}

TEST(MessagePrep, EveryCommaSeparatesEntriesQuotedOnesToo) {
    EXPECT_EQ(splitMessageList(QStringLiteral("80 LL BF 11 01 CK, W1000,,68 LL 3B \"a,b\" CK")),
              (QStringList{"80 LL BF 11 01 CK", " W1000", "", "68 LL 3B \"a", "b\" CK"}));
    for (const QString& half : {QStringLiteral("68 LL 3B \"a"), QStringLiteral("b\" CK")})
        EXPECT_EQ(prepareMessageEntry(half, IK).warningTextId, 10011) << half;
}

}  // namespace
