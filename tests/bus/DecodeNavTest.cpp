// Navigation, position and telephone messages.
#include "DecoderTestSupport.h"

#include "support/ErrorMatchers.h"

using namespace qmtest;

namespace {
using DecodeNav = EnglishUsLocale;
}

TEST_F(DecodeNav, CurrentPosition) {
    expectRows({
        {0xA2, "01 00 51 30 12 30 00 13 24 56 71 00 45 00 12 30 45",
         "GPS fix; 51°30'12.3\"N  13°24'56.7\"W; Alt 45m;  UTC 12:30:45"},
        // Longitude degrees from bytes 7 and 8, or byte 8 alone when byte 7 is 0.
        {0xA2, "00 00 51 30 12 30 01 05 24 56 71", "51°30'12.3\"N  105°24'56.7\"W"},
        {0xA2, "00 00 51 30 12 30 00 05 24 56 70", "51°30'12.3\"N  5°24'56.7\"E"},
        // The second digit of the tenth's byte gives the hemisphere.
        {0xA2, "00 00 51 30 12 51 00 13 24 56 70", "51°30'12.5\"S  13°24'56.7\"E"},
        {0xA2, "01 00 05 03 02 00 00 13 24 56 71 01 05 00 02 03 04",
         "GPS fix; 5°3'2.0\"N  13°24'56.7\"W; Alt 105m;  UTC 02:03:04"},
    });
}

// The position decoder is called directly, so the error arrives as raised, with its own name as
// the source.
TEST_F(DecodeNav, CutPositionNamesItselfAndTheData) {
    // Sixteen bytes with the fix flag set: the seconds of the UTC time, byte 17, are missing.
    const QByteArray data = qm::HexToBytes(u"01 00 51 30 12 30 00 13 24 56 71 00 45 00 12 30");
    const auto e = raisedBy([&] { qm::decoder::CPosition(data); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number(), 9);
    EXPECT_TRUE(e->source().startsWith(QStringLiteral("CPosition."))) << e->source().toStdString();
    // The data travel in the description as hex text after a tab, so a report shows which message
    // failed.
    EXPECT_EQ(e->description(), QStringLiteral("Subscript out of range\t") + qm::BytesToHex(data));
}

// In 0xA4 byte 2 chooses town or street and the text ends at the first zero byte, so the 41 42
// after Munich is dropped. Any other choice tried here shows the rest as hex. In 0xAA, 0B is
// complete by itself, while 10 and 20 take their scale or place type from byte 2.
TEST_F(DecodeNav, LocationIndicatorsAndControl) {
    expectRows({
        {0x85, "31 31 32", "Emergency number = 112"},
        {0xA1, "01", ""},
        {0xA3, "", ""},
        {0xA4, "00 01 4D 75 6E 69 63 68 00 41 42", "Town = Munich"},
        {0xA4, "00 02 41 00", "Street = A"},
        {0xA4, "00 03 41 42", "41 42"},
        {0xA4, "00 01", "Town ="},
        {0xA6, "80 03", "Acknowledge SMS_Symbol_On Yellow_blink"},
        {0xA6, "00 00", "Request"},
        {0xAA, "20 07", "POI - Restaurant at current location"},
        {0xAA, "20 09", "POI - Type_9 at current location"},
        {0xAA, "20 04", "POI - Car park at destination"},
        {0xAA, "20 02", "POI - Petrol station at destination"},
        {0xAA, "03", ", Control_Bytes=\"03\""},
        {0xAA, "10 13", "Set map scale 10km / 5mls"},
        {0xAA, "10 03", "Set map scale Scale_3"},
        {0xAA, "0B", "Save current position"},
        {0xAB, "01 02", ", Data=\"01 02\""},
    });
}

// Counts and network numbers are ASCII digits. 37 is the character 7, but 07 is no digit and
// counts as 0, as does a missing byte. Network text starts at byte 4 and ends at a zero byte;
// "04A" is read up to the letter and gives 4.
TEST_F(DecodeNav, TelephoneData) {
    expectRows({
        {0xA9, "01 37", "SIM_card_request Count_7"},
        {0xA9, "01 07", "SIM_card_request Count_0"},
        {0xA9, "01", "SIM_card_request Count_0"},
        {0xA9, "04 00 00 32 36 32 00 39", "Current_network_ID: 262"},
        {0xA9, "04 00 00 30 34 41", "Current_network_ID: 4"},
        {0xA9, "04 00 00", "Current_network_ID: 0"},
        {0xA9, "02 00 00 41 42", "SIM_card_S/N: AB"},
        {0xA9, "1D 00 00", "Home_network_ID:"},
        {0xA9, "31", "Telematics_settings_request"},
        {0xA9, "32 00 00 57 42 41", "Telematics_settings, VIN = WBA"},
        {0xA9, "35 00 00 52 65 64", "Telematics_settings, Colour = Red"},
        {0xA9, "05 01", "Data=\"05 01\""},
    });
}

// The first two rows are each one byte short of what 0xA2 needs: ten of 11 without a fix, 16 of 17
// with one. 0xA9 "02 00" lacks the third header byte, without which the text has no start.
TEST_F(DecodeNav, ShortDataFail) {
    expectFailures({{0xA2, "00 00 51 30 12 30 00 13 24 56"},
                    {0xA2, "01 00 51 30 12 30 00 13 24 56 71 00 45 00 12 30"},
                    {0xA4, "00"},
                    {0xA6, "80"},
                    {0xA9, ""},
                    {0xA9, "02 00"},
                    {0xAA, ""},
                    {0xAA, "10"},
                    {0xAA, "20"}});
}
