// The navigation coding block: building it by coding index, showing a read block, the numbers and the check.
#include "coding/nav/NavCodingBlock.h"

#include "frame/ByteText.h"
#include "support/ErrorMatchers.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::nav;

namespace {
using qmtest::hexBytes;

// Every box ticked, so the coding index alone decides which bits are written.
NavCodingFields allTicked() {
    NavCodingFields f;
    f.region = 5;
    f.vin = QStringLiteral("AB123");
    f.series = 2;
    f.model = 3;
    f.assist = f.emergencyCall = f.arrivalTime = f.positionDisplayOff = f.fleetMode = true;
    f.widescreen = 3;
    return f;
}

// A block read frame around `data`: 3B, LL, 3F, A0, data, checksum.
QByteArray replyAround(const QByteArray& data) { return HexToBytes(readBackReply(data)); }
}  // namespace

TEST(NavCodingBlock, BuildsTheBlockByCodingIndex) {
    struct Case {
        int ci;
        const char* block;
    };
    const Case cases[] = {
        {0, "05 FF FF FF 00"},
        {1, "05 FF FF FF 00"},
        {2, "05 FF FF FF 41 42 31 32 33 20 20 32 03"},
        {3, "05 FF FF FF 41 42 31 32 33 20 20 32 03"},
        {4, "05 FF FF FF 41 42 31 32 33 20 20 32 03 04"},
        {5, "05 FF FF FF 41 42 31 32 33 20 20 32 07 04"},
        {6, "05 FF FF FF 41 42 31 32 33 20 20 32 07 04"},
        {7, "05 FF FF FF 41 42 31 32 33 20 20 32 1F 04"},
    };
    for (const Case& c : cases) EXPECT_EQ(makeCodeNavCmd(allTicked(), c.ci), hexBytes(c.block)) << "CI " << c.ci;
}

TEST(NavCodingBlock, WidescreenCodesBothWays) {
    const int codes[] = {0, 1, 2, 4, 8};
    for (int position = 0; position < 5; ++position) {
        EXPECT_EQ(widescreenCode(position), codes[position]);
        EXPECT_EQ(widescreenPosition(codes[position]), position);
    }
    EXPECT_EQ(widescreenPosition(3), 3) << "code 3 shows position 3 and is written back as 4";
    EXPECT_EQ(widescreenCode(widescreenPosition(3)), 4);
}

TEST(NavCodingBlock, ShowsABlockByCodingIndexAndWritesItBack) {
    // The canned block of a GT: region 0, VIN "DN65317", series 0 / model 1, arrival time, widescreen code 1.
    const QByteArray reply = hexBytes("3B 23 3F A0 00 FF FF FF 44 4E 36 35 33 31 37 10 04 01 00 00 20 20 20 20 20 20 20 20 "
                                 "20 20 20 20 20 20 00 00 51");
    NavCodingFields before = allTicked();
    before.widescreen = 2;
    const NavCodingFields shown = parseNavReply(reply, 7, before);
    EXPECT_EQ(shown.region, 0);
    EXPECT_EQ(shown.vin, QStringLiteral("DN65317"));
    EXPECT_EQ(shown.series, 0);
    EXPECT_EQ(shown.model, 1);
    EXPECT_TRUE(shown.arrivalTime);
    EXPECT_FALSE(shown.assist || shown.emergencyCall || shown.fleetMode || shown.positionDisplayOff);
    EXPECT_EQ(shown.widescreen, 1);
    EXPECT_EQ(makeCodeNavCmd(shown, 7), reply.mid(4, 14)) << "a read block is written back as it came";

    // Below CI 2 the VIN is emptied and series/model stay; below CI 4 the widescreen position stays; the flags
    // are read whatever the CI.
    const NavCodingFields ci1 = parseNavReply(reply, 1, before);
    EXPECT_TRUE(ci1.vin.isEmpty());
    EXPECT_EQ(ci1.series, before.series);
    EXPECT_EQ(ci1.model, before.model);
    EXPECT_TRUE(ci1.arrivalTime);
    EXPECT_EQ(ci1.widescreen, 2);
    EXPECT_EQ(parseNavReply(reply, 3, before).widescreen, 2);

    // A VIN is shown as it is, blanks kept.
    QByteArray blanks = reply;
    blanks[13] = blanks[14] = ' ';
    EXPECT_EQ(parseNavReply(blanks, 2, before).vin, QStringLiteral("DN653  "));
}

TEST(NavCodingBlock, FlagBitsAboveFourAreDroppedAndCodeThreeBecomesFour) {
    const QByteArray block = hexBytes("07 FF FF FF 41 42 43 44 45 46 47 21 FF 03");
    const NavCodingFields shown = parseNavReply(replyAround(block), 7, NavCodingFields{});
    EXPECT_EQ(shown.widescreen, 3);
    EXPECT_EQ(makeCodeNavCmd(shown, 7), hexBytes("07 FF FF FF 41 42 43 44 45 46 47 21 1F 04"));
}

TEST(NavCodingBlock, ShortOrOddRepliesRaiseFromDisplay) {
    const NavCodingFields before = allTicked();
    EXPECT_EQ(parseNavReply(hexBytes("3B 05 3F A0 00"), 7, before), before) << "a reply under 6 bytes changes nothing";

    struct Case {
        const char* reply;
        int ci;
        qint32 error;
    };
    const Case cases[] = {
        {"3B 06 3F A0 00 FF 00", 0, err::InvalidCall},                            // no flags byte
        {"3B 08 3F A0 00 FF FF FF 41 00", 2, err::InvalidCall},                   // VIN cut short
        {"3B 10 3F A0 00 FF FF FF 41 42 43 44 45 46 47 21 00", 4, err::InvalidCall},  // no widescreen byte
        {"3B 11 3F A0 00 FF FF FF 41 42 43 44 45 46 47 21 00 05 00", 4, err::InvalidPropertyValue},
        {"3B 11 3F A0 00 FF FF FF 41 42 43 44 45 46 47 21 00 10 00", 4, err::InvalidPropertyValue},
    };
    for (const Case& c : cases) {
        const auto error = qmtest::raisedBy([&] { parseNavReply(hexBytes(c.reply), c.ci, before); });
        ASSERT_TRUE(error.has_value()) << c.reply;
        EXPECT_EQ(error->number(), c.error) << c.reply;
        EXPECT_TRUE(error->source().startsWith(QStringLiteral("DisplayNavSettings."))) << error->source();
    }
    // A region or series outside a shorter list.
    NavCodingFields shortLists = before;
    shortLists.regionCount = 3;
    EXPECT_QM_ERROR(parseNavReply(hexBytes("3B 06 3F A0 03 FF 00"), 0, shortLists), err::InvalidPropertyValue);
    shortLists = before;
    shortLists.seriesCount = 2;
    EXPECT_QM_ERROR(parseNavReply(hexBytes("3B 11 3F A0 00 FF FF FF 41 42 43 44 45 46 47 02 00 00 00"), 2, shortLists),
                    err::InvalidPropertyValue);
}

TEST(NavCodingBlock, NumbersArePaddedToFourteenAndShownWithoutBlanks) {
    EXPECT_EQ(paddedNumber(QStringLiteral("+4912")), QByteArray("+4912         "));
    EXPECT_EQ(paddedNumber(QString(13, u' ')), QByteArray(14, ' '));
    EXPECT_EQ(numberFromReply(hexBytes("3B 11 3F A0 20 20 20 20 20 20 20 20 20 20 20 20 20 20 B5")), QString());
    EXPECT_EQ(numberFromReply(hexBytes("3B 11 3F A0 31 32 33 34 20 20 20 20 20 20 20 20 20 20 B5")), QStringLiteral("1234"));
    // The GT pads with a zero byte: it stays in the text, and the text is written back as the same bytes.
    const QByteArray withZero = hexBytes("2B 34 39 31 37 31 32 33 34 35 36 37 38 00");
    const QString shown = numberFromReply(HexToBytes(readBackReply(withZero)));
    EXPECT_EQ(shown.size(), 14);
    EXPECT_EQ(paddedNumber(shown), withZero);
}

TEST(NavCodingBlock, FieldCheckNamesTheFirstUncodableField) {
    struct Case {
        const char* what;
        void (*change)(NavCodingFields&);
        NavField field;
    };
    const Case cases[] = {
        {"all good", [](NavCodingFields&) {}, NavField::None},
        {"VIN with blanks after it", [](NavCodingFields& f) { f.vin = QStringLiteral("AB12   "); }, NavField::None},
        {"empty VIN", [](NavCodingFields& f) { f.vin.clear(); }, NavField::None},
        {"number with zero bytes", [](NavCodingFields& f) { f.hotline = QStringLiteral("+12") + QChar(0); },
         NavField::None},
        {"no region", [](NavCodingFields& f) { f.region = -1; }, NavField::Region},
        {"region past its list", [](NavCodingFields& f) { f.regionCount = 4; f.region = 4; }, NavField::Region},
        {"VIN lower case", [](NavCodingFields& f) { f.vin = QStringLiteral("ab12345"); }, NavField::Vin},
        {"VIN too long", [](NavCodingFields& f) { f.vin = QStringLiteral("AB123456"); }, NavField::Vin},
        {"VIN blank inside", [](NavCodingFields& f) { f.vin = QStringLiteral("AB 1234"); }, NavField::Vin},
        {"series past its nibble", [](NavCodingFields& f) { f.seriesCount = 20; f.series = 16; }, NavField::Series},
        {"no model", [](NavCodingFields& f) { f.model = -1; }, NavField::Model},
        {"widescreen past its codes", [](NavCodingFields& f) { f.widescreenCount = 8; f.widescreen = 5; },
         NavField::Widescreen},
        {"SMSC letters", [](NavCodingFields& f) { f.smscCentre = QStringLiteral("+49ABC"); }, NavField::SmscCentre},
        {"SMS number too long", [](NavCodingFields& f) { f.smsNumber = QString(15, u'1'); }, NavField::SmsNumber},
        {"hotline digit after zero", [](NavCodingFields& f) { f.hotline = QStringLiteral("12") + QChar(0) + u'3'; },
         NavField::Hotline},
    };
    for (const Case& c : cases) {
        NavCodingFields f = allTicked();
        c.change(f);
        EXPECT_EQ(firstUncodableField(f), c.field) << c.what;
        if (c.field != NavField::None && c.field < NavField::SmscCentre)
            EXPECT_QM_ERROR(makeCodeNavCmd(f, 7), err::InvalidPropertyValue);
    }
    EXPECT_QM_ERROR(paddedNumber(QStringLiteral("12;34")), err::InvalidPropertyValue);
}

TEST(NavCodingBlock, EbyteCountsFromOneAndRefusesPastTheEnd) {
    const QByteArray data = hexBytes("3B 05");
    EXPECT_EQ(Ebyte(data, 2), 0x05);
    EXPECT_QM_ERROR(Ebyte(data, 3), err::InvalidCall);
}
