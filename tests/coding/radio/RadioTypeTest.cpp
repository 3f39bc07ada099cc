// The radio type rule: generation by coding index, suffix by part number, the status window's extra row.
#include "coding/radio/RadioType.h"

#include "frame/core/QmError.h"

#include <gtest/gtest.h>

using namespace qm;

// Feeds hand-filled identities to radioTypeOf and radioTypeText. The first test sends each row
// through both uses, so a text that differs between coding and the status window shows up as two
// different columns in one row. The second takes the failing path and checks both things the
// caller gets from it, the error number and the text left behind in the out parameter.
TEST(RadioType, TypeByCodingIndexAndPartNumber) {
    struct Case {
        const char* ci;
        const char* part;
        const char* coding;
        const char* status;
    };
    const Case cases[] = {
        {"02", "6919080", "New Gen Radio BM53", "New Gen Radio BM53"},
        {"01", "6943451", "New Gen Radio BM54", "New Gen Radio BM54"},
        {"02", "6933455", "New Gen Radio BM54 BACK", "New Gen Radio BM54 BACK"},
        {"02", "6927910", "New Gen Radio", "New Gen Radio"},
        {"00", "6904537", "Old Gen Radio BM24 TMC", "Old Gen Radio BM24 TMC"},
        {"00", "8385445", "Old Gen Radio C23 BM JAPAN", "Old Gen Radio C23 BM JAPAN"},
        {"00", "8382367", "Old Gen Radio C23 BM OCEANIA", "Old Gen Radio C23 BM OCEANIA"},
        {"00", "6902718", "Old Gen Radio", "Old Gen Radio C23 BM US"},  // the status window's row only
        {"A1", "8371380", "Old Gen Radio", "Old Gen Radio C23 BM US"},  // a letter first reads as 0
        {"00", "6919080", "Old Gen Radio", "Old Gen Radio"},            // a new radio's number at CI 0: no suffix
        {"03", "6919080", "???", "???"},
        {"16", "", "???", "???"},
    };
    for (const Case& c : cases) {
        DeviceIdentity id;
        id.CI = QString::fromLatin1(c.ci);
        id.PartNumber = QString::fromLatin1(c.part);
        EXPECT_EQ(radioTypeOf(id, RadioTypeUse::Coding).text, QString::fromLatin1(c.coding)) << c.ci << " " << c.part;
        // The part number is streamed too, since several rows share a coding index and the loop
        // goes on after a failed row.
        EXPECT_EQ(radioTypeOf(id, RadioTypeUse::Status).text, QString::fromLatin1(c.status)) << c.ci << " " << c.part;
    }
}

TEST(RadioType, AnUnsupportedCodingIndexShowsQuestionMarksAndRaises) {
    DeviceIdentity id;
    id.CI = QStringLiteral("03");
    // Declared outside the try block so that it can still be read once the error has been caught.
    QString shown;
    try {
        radioTypeText(id, RadioTypeUse::Coding, &shown);
        FAIL() << "no error";
    } catch (const QmError& e) {
        EXPECT_EQ(e.number(), err::errCodingIndexUnsupported);
    }
    EXPECT_EQ(shown, QStringLiteral("???"));
}
