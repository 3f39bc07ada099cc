// The navigation coding block: building it by coding index, showing a read block, the numbers and the check.
#include "coding/nav/NavCodingBlock.h"

#include "frame/core/ByteText.h"
#include "support/ErrorMatchers.h"
#include "support/Frames.h"
#include "coding/MapChecks.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(NavCodingBlock, WidescreenCodesOfThePositions) {
    const int codes[] = {0, 1, 2, 4, 8};
    for (int position = 0; position < 5; ++position) EXPECT_EQ(widescreenCode(position), codes[position]);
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

TEST(NavCodingBlock, WhatNoFieldShowsIsWrittenAsTheGtHoldsIt) {
    // Flag bits 5 to 7 and widescreen code 3 have no field that shows them; bytes 1 to 3 none either.
    const QByteArray held = hexBytes("07 FE FF FF 41 42 43 44 45 46 47 21 FF 03 55");
    const NavCodingFields shown = parseNavReply(replyAround(held), 7, NavCodingFields{});
    EXPECT_EQ(shown.widescreen, -1);
    EXPECT_TRUE(shown.assist && shown.emergencyCall && shown.arrivalTime && shown.positionDisplayOff && shown.fleetMode);
    EXPECT_EQ(makeCodeNavCmd(shown, 7, {held, &shown}), held.left(14)) << "read and written back unchanged";

    // The user's changes replace exactly their bits.
    NavCodingFields changed = shown;
    changed.fleetMode = false;
    changed.model = 3;
    EXPECT_EQ(makeCodeNavCmd(changed, 7, {held, &shown}), hexBytes("07 FE FF FF 41 42 43 44 45 46 47 31 EF 03"));
    changed.widescreen = 3;
    EXPECT_EQ(makeCodeNavCmd(changed, 7, {held, &shown}).at(13), char(0x04));

    // Below its coding index a field's bit is the GT's whatever the box shows.
    for (int ci : {0, 1, 2, 4, 6}) {
        NavCodingFields cleared = shown;
        cleared.assist = cleared.emergencyCall = cleared.arrivalTime = false;
        cleared.positionDisplayOff = cleared.fleetMode = false;
        cleared.widescreen = 1;
        const quint8 flags = quint8(makeCodeNavCmd(cleared, ci, {held}).at(ci >= 2 ? 12 : 4));
        const quint8 mapped = ci >= 5 ? 0x07 : ci >= 2 ? 0x03 : 0x00;
        const quint8 heldFlags = quint8(held.at(ci >= 2 ? 12 : 4));
        EXPECT_EQ(flags, heldFlags & ~mapped) << "CI " << ci;
    }

    // Without a field shown from the GT every field is the user's: one no list can show cannot be coded.
    EXPECT_QM_ERROR(makeCodeNavCmd(shown, 7, {held}), err::InvalidPropertyValue);
}

TEST(NavCodingBlock, ShortRepliesRaiseAndValuesNoListShowsSelectNothing) {
    const NavCodingFields before = allTicked();
    EXPECT_EQ(parseNavReply(hexBytes("3B 05 3F A0 00"), 7, before), before) << "a reply under 6 bytes changes nothing";

    for (const auto& [reply, ci] : {std::pair{"3B 06 3F A0 00 FF 00", 0},                                // no flags byte
                                    std::pair{"3B 08 3F A0 00 FF FF FF 41 00", 2},                       // VIN cut short
                                    std::pair{"3B 10 3F A0 00 FF FF FF 41 42 43 44 45 46 47 21 00", 4}}) {  // no widescreen
        const auto error = qmtest::raisedBy([&] { parseNavReply(hexBytes(reply), ci, before); });
        ASSERT_TRUE(error.has_value()) << reply;
        EXPECT_EQ(error->number(), err::InvalidCall) << reply;
        EXPECT_TRUE(error->source().startsWith(QStringLiteral("DisplayNavSettings."))) << error->source();
    }
    // A code no position names selects nothing: position 3 would name code 4.
    for (const char* code : {"03", "05", "09", "10", "FF"}) {
        const std::string reply = std::string("3B 11 3F A0 00 FF FF FF 41 42 43 44 45 46 47 21 00 ") + code + " 00";
        EXPECT_EQ(parseNavReply(hexBytes(reply.c_str()), 4, before).widescreen, -1) << code;
    }
    // A region or series outside a shorter list.
    NavCodingFields shortLists = before;
    shortLists.regionCount = 3;
    shortLists.seriesCount = 2;
    EXPECT_EQ(parseNavReply(hexBytes("3B 11 3F A0 03 FF FF FF 41 42 43 44 45 46 47 12 00 00 00"), 0, shortLists).region, -1);
    const NavCodingFields seriesTwo =
        parseNavReply(hexBytes("3B 11 3F A0 00 FF FF FF 41 42 43 44 45 46 47 12 00 00 00"), 2, shortLists);
    EXPECT_EQ(seriesTwo.series, -1);
    EXPECT_EQ(seriesTwo.model, 1);
}

TEST(NavCodingBlock, ARepliedReadHasExactlyTheShapeOfItsRequest) {
    const QByteArray fourteen = HexToBytes(readBackReply(QByteArray(14, ' ')));
    EXPECT_EQ(codingReadData(fourteen, 14), QByteArray(14, ' '));
    EXPECT_QM_ERROR(codingReadData(QByteArray(), 14), err::errNoResponse);
    EXPECT_QM_ERROR(codingReadData(fourteen, 15), err::errResponseTooShort);
    EXPECT_QM_ERROR(codingReadData(fourteen, 13), err::errNoResponse);  // a longer reply answers another request
    EXPECT_TRUE(readBackHolds(fourteen, 14, QByteArray(5, ' ')));
    EXPECT_FALSE(readBackHolds(fourteen, 13, QByteArray(5, ' ')));
    EXPECT_FALSE(readBackHolds(fourteen, 14, QByteArray(5, '0')));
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
        // Only the fields asked about are checked.
        EXPECT_EQ(firstUncodableField(f, [&](NavField x) { return x != c.field; }), NavField::None) << c.what;
    }
    EXPECT_QM_ERROR(paddedNumber(QStringLiteral("12;34")), err::InvalidPropertyValue);

    // A field the coding index leaves out, or one still showing the GT's value, is not the user's to check.
    NavCodingFields f = allTicked();
    f.vin = QStringLiteral("ab-12");
    EXPECT_EQ(makeCodeNavCmd(f, 1), hexBytes("05 FF FF FF 00"));
    const NavCodingFields shown = f;
    EXPECT_EQ(makeCodeNavCmd(f, 7, {hexBytes("05 FF FF FF 61 62 2D 31 32 20 20 32 1F 04"), &shown}).mid(4, 7),
              QByteArray("ab-12  "));
}

TEST(NavCodingBlock, EbyteCountsFromOneAndRefusesPastTheEnd) {
    const QByteArray data = hexBytes("3B 05");
    EXPECT_EQ(Ebyte(data, 2), 0x05);
    EXPECT_QM_ERROR(Ebyte(data, 3), err::InvalidCall);
}

TEST(NavCodingBlock, EveryCodingIndexWritesAReadBlockBackAndItsMapIsSound) {
    // The region, series/model, flags and widescreen on the shared map: a control open to the user writes where it
    // is shown from; a Read followed by a Code with no change writes the block back byte for byte, whatever bits
    // no field names hold.
    const char* held[] = {"00 FF FF FF 44 4E 36 35 33 31 37 10 04 01", "07 FE FF FF 41 42 43 44 45 46 47 21 FF 03",
                          "FF 00 00 00 20 20 20 20 20 20 20 FF E0 08", "03 12 34 56 30 31 32 33 34 35 36 2F 15 02"};
    for (int ci = 0; ci <= 7; ++ci) {
        qmtest::expectSoundMap(navMap(), ci);
        const int length = ci >= 4 ? 14 : ci >= 2 ? 13 : 5;
        for (const char* bytes : held) {
            SCOPED_TRACE(testing::Message() << "CI " << ci << " block " << bytes);
            const QByteArray block = hexBytes(bytes);
            const NavCodingFields shown = parseNavReply(replyAround(block), ci, NavCodingFields{});
            EXPECT_EQ(makeCodeNavCmd(shown, ci, {block, &shown}), block.left(length));
        }
    }
}
