/*
 * Pins down how an error collects context while it travels outwards through nested chain calls.
 * The innermost code raises a number with a source and a description; each level then puts its own
 * name in front of the source and may append text to the description, while number and help
 * reference pass unchanged. The separate helpers are checked too: tidying a source, turning
 * message bytes into a suffix, and telling expected errors from the rest.
 */
#include "frame/core/QmError.h"

#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

#include <QList>

using namespace qm;
using qmtest::raisedBy;

TEST(ErrorChain, TidyErrorSource) {
    struct Case { const char* in; const char* out; };
    // A trailing dot is dropped, and the product name moves from the end to the front; a source
    // without either stays as it is.
    for (const Case& c : {Case{"Cmd_ReadNav.CheckResponse.", "Cmd_ReadNav.CheckResponse"},
                          Case{"Cmd_ReadNav.getIdentity.Quillmar", "Quillmar.Cmd_ReadNav.getIdentity"},
                          Case{"A.B.Quillmar", "Quillmar.A.B"}, Case{"Quillmar", "Quillmar"},
                          Case{"", ""}, Case{"Main", "Main"}}) {
        EXPECT_EQ(TidyErrorSource(c.in), c.out) << c.in;
    }
}

TEST(ErrorChain, PassingOnKeepsNumberAndHelpAndPrefixesSource) {
    const auto e = raisedBy([] {
        chain(u"Outer", [] {
            chainWithMessage(u"Inner", QByteArray::fromHex("3F0368"), [] {
                throw QmError(err::errNoResponse, "no reply", "CheckResponse.", "help#7");
            });
        });
    });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), err::errNoResponse);
    // The inner level runs first, so its name ends up next to the original source. The trailing
    // dot survives, which shows that passing an error on does not tidy its source.
    EXPECT_EQ(e->source(), "Outer.Inner.CheckResponse.");
    EXPECT_EQ(e->description(), "no reply\t3F 03 68");
    EXPECT_EQ(e->helpRef(), "help#7");
    EXPECT_EQ(HexMsgSuffix(QByteArray::fromHex("0A")), "\t0A");
}

TEST(ErrorChain, PlatformErrorsCarryStandardTextAndProductSource) {
    const auto e = raisedBy([] { raiseError(err::SubscriptOutOfRange); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->description(), "Subscript out of range");
    EXPECT_EQ(e->source(), "Quillmar");
    EXPECT_EQ(standardDescription(5), "Invalid procedure call or argument");
    EXPECT_EQ(standardDescription(6), "Overflow");
    EXPECT_EQ(standardDescription(13), "Type mismatch");
    EXPECT_EQ(standardDescription(18), "User interrupt occurred");
    EXPECT_EQ(standardDescription(380), "Invalid property value");
}

TEST(ErrorChain, ExpectedSetIsExact) {
    // The loop covers one code on either side of the expected ones and the gaps between them, such
    // as 0x80040404. It never reaches 0, which is therefore checked separately.
    const QList<quint32> expected{0, 0x80040401, 0x80040402, 0x80040403, 0x80040406, 0x80040408, 0x80040409,
                                  0x8004040E, 0x8004040F, 0x80040410, 0x80040411, 0x80040414};
    for (quint32 n = 0x80040400; n <= 0x80040415; ++n)
        EXPECT_EQ(isExpectedError(qint32(n)), expected.contains(n)) << std::hex << n;
    EXPECT_TRUE(isExpectedError(0));
    // A missing file and one that cannot be read or written are met in normal use.
    for (qint32 n : {53, 75}) EXPECT_TRUE(isExpectedError(n)) << n;
    for (qint32 n : {5, 9, 13, 18, 380}) EXPECT_FALSE(isExpectedError(n));
}

TEST(ErrorChain, ASuffixTellsTheStateAtTheMomentOfTheError) {
    QString state = QStringLiteral("start");
    const auto e = raisedBy([&] {
        // The suffix is a callable rather than a finished text. Built on entry it would say
        // "start"; called after the failure it reads the state set just before the error was
        // raised.
        chain(
            u"dataBufferParser", [&] { return QStringLiteral("\r\n State=") + state; },
            [&] {
                state = QStringLiteral("calling parseMsg");
                raiseError(err::Overflow);
            });
    });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->source(), "dataBufferParser.Quillmar");
    EXPECT_EQ(e->description(), "Overflow\r\n State=calling parseMsg");
}
