// Traffic-message and radio-data messages.
#include "DecoderTestSupport.h"

using namespace qmtest;

namespace {
using DecodeRds = EnglishUsLocale;
}

TEST_F(DecodeRds, ItemList) {
    expectRows({
        {0xA7, "0A", "Update_Class=A"},
        {0xA8, "33 00 11 22 33 44", "Type33:  Group0Data=\"00 11 22 33 44\""},
        {0xA8, "30 A0 11 22 33 44", "Type30:  GroupA: Data=\"A0 11 22 33 44\""},
        {0xA8, "32 05", "Type32: Data=\"05\""},
        {0xA8, "32", "Type32: Data=\"\""},
        {0xA8, "32 05 3F 01", "Type32: Data=\"05\"   Type3F: Data=\"01\""},
        // A type not listed shows all the data, and the next byte is read as a type again.
        {0xA8, "41 01 02",
         "Type41: TypeUnknown_Data=\"41 01 02\"   Type1: TypeUnknown_Data=\"41 01 02\"   Type2: "
         "TypeUnknown_Data=\"41 01 02\""},
        // A block cut short by the end of the data shows what there is.
        {0xA8, "30 A0 11", "Type30:  GroupA: Data=\"A0 11\""},
    });
}

TEST_F(DecodeRds, ClockTime) {
    // 41 AA 16 E1 xx: group 4, 14 March 2008 (MJD 54539), 14:05 UTC, offset in the low six bits of the last byte.
    expectRows({
        {0xA8, "33 41 AA 16 E1 42", "Type33:  Group4_Clock_Date_&_Time: UTC_2008/03/14_14:05_+1h"},
        {0xA8, "33 41 AA 16 E1 61", "Type33:  Group4_Clock_Date_&_Time: UTC_2008/03/14_14:05_-0.5h"},
        {0xA8, "33 41 AA 16 E1 63", "Type33:  Group4_Clock_Date_&_Time: UTC_2008/03/14_14:05_-1.5h"},
        {0xA8, "33 41 AA 16 E1 40", "Type33:  Group4_Clock_Date_&_Time: UTC_2008/03/14_14:05_0h"},
        {0xA8, "33 41 AA 16 E1 60", "Type33:  Group4_Clock_Date_&_Time: UTC_2008/03/14_14:05_0h"},
        {0xA8, "33 41 AA 16 E1 5F", "Type33:  Group4_Clock_Date_&_Time: UTC_2008/03/14_14:05_+15.5h"},
        // A clock block cut short says so in its own text; the rest of the frame is still decoded.
        {0xA8, "33 41 AA 16", "Type33:  Group4_Clock_Date_&_Time: Error: Subscript out of range"},
    });
}

TEST_F(DecodeRds, TrafficMessages) {
    expectRows({
        // Single group (bit 3 of byte 1), duration 0, bit 7 of byte 2 recommends a diversion.
        {0xA8, "30 88 80 0A 12 34",
         "Type30:  Group8_TMC_Data:  User_Msg, Loc=4660 Evnt=10 Dir=Pos Extnt=0 Dur=0 Diversion_recommended"},
        // A following group of a multi-group message needs only two bytes.
        {0xA8, "33 80 00 00 00 00", "Type33:  Group8_TMC_Data:  User_Msg,Multi_Grp ConIndex=0"},
        {0xA8, "30 87 07", "Type30:  Group8_TMC_Data:  User_Msg,Multi_Grp ConIndex=7"},
    });
    using qm::decoder::decodeTmcMessage;
    EXPECT_EQ(decodeTmcMessage(qm::HexToBytes(u"00 00")), QStringLiteral(" User_Msg,Multi_Grp ConIndex=0"));
    EXPECT_EQ(decodeTmcMessage(qm::HexToBytes(u"10 C8 05 00 01")),
              QStringLiteral(" Group3A_detected Tuning_InfoMulti_Grp,First_Grp Loc=1 Evnt=5 Dir=Neg Extnt=1 "
                             "ConIndex=0"));
    EXPECT_EQ(decodeTmcMessage(qm::HexToBytes(u"1B 7F 00 00 01")),
              QStringLiteral(" Tuning_Info Loc=1 Evnt=1792 Dir=Neg Extnt=7 Dur=3"));
}

TEST_F(DecodeRds, ShortDataFail) {
    expectFailures({
        {0xA7, ""},
        {0xA8, "32 05 30"},           // a group type as the last byte
        {0xA8, "30 88 80 0A"},        // a traffic message without its location
        {0xA8, "30 88"},
    });
}
