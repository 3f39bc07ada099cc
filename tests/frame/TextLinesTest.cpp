// Splitting a file's text into lines: CR LF, LF and CR alone each end a line, mixed in one text too.
#include "frame/TextLines.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(TextLines, CrLfLfAndCrAloneEachEndALine) {
    const struct Case {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},  // mixed, the last line without an end
        {"a\n\r\nb", {"a", "", "b"}},            // an empty line between
        {"a\n\rb", {"a", "", "b"}},              // LF then CR: two ends, not one
        {"\r\n", {""}},
        {"", {}},
        {"no end", {"no end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QByteArray(c.text).toHex(' ').toStdString());
        EXPECT_EQ(textLines(QString::fromLatin1(c.text)), c.lines);
    }
}
