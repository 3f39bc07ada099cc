// The settings text of the serial line: strict reading and the text the port reports back.
#include "link/SerialPortIo.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(SerialSettings, ParsesStrictlyAndFormatsBack) {
    struct Case {
        const char* text;
        const char* formatted;  // nullptr: refused
    };
    // The accepted rows take in data bits 5 to 8 and stop bits 1, 1.5 and 2; the refused 4 and 9
    // sit just outside that range. Formatting normalises: " 4800 , O , 5 , 1.5 " loses its blanks,
    // and n comes back as N.
    const Case cases[] = {
        {"9600,E,8,1", "9600,E,8,1"},   {"19200,n,7,2", "19200,N,7,2"}, {" 4800 , O , 5 , 1.5 ", "4800,O,5,1.5"},
        {"9600,M,8,1", "9600,M,8,1"},   {"9600,S,6,1", "9600,S,6,1"},   {"9600,X,8,1", nullptr},
        {"9600,E,9,1", nullptr},        {"9600,E,4,1", nullptr},        {"9600,E,8,3", nullptr},
        {"9600,E,8", nullptr},          {"9600,E,8,1,1", nullptr},      {"abc,E,8,1", nullptr},
        {"-9600,E,8,1", nullptr},       {"0,E,8,1", nullptr},           {"9600.5,E,8,1", nullptr},
        {"", nullptr},                  {"9600,EE,8,1", nullptr},
    };
    for (const Case& c : cases) {
        const auto parsed = parseComSettings(QString::fromLatin1(c.text));
        if (!c.formatted) {
            EXPECT_FALSE(parsed.has_value()) << c.text;
            continue;
        }
        // ASSERT rather than EXPECT, because the next line dereferences the optional, which is
        // undefined when empty; a failure here also leaves the later rows unchecked.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(formatComSettings(*parsed), QString::fromLatin1(c.formatted)) << c.text;
    }
}
