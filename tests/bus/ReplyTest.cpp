// The reply check after a request: no reply, a reply too short, and where the error says it came from.
#include "bus/Reply.h"

#include "frame/core/CurrentError.h"
#include "frame/core/Language.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "support/ErrorMatchers.h"
#include "support/ProgramStateGuard.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {
QString text(int id, int part = 1) { return LoadResString(QStringLiteral("EN"), id, part); }

class Reply : public ::testing::Test {
protected:
    void SetUp() override { app::CurrentLanguage = QStringLiteral("EN"); }
    qmtest::ProgramStateGuard state;
};
}  // namespace

TEST_F(Reply, CheckResponse) {
    struct Case { QByteArray reply; int minimum; qint32 raises; };
    for (const Case& c : {Case{"", 0, err::errNoResponse}, Case{"", 3, err::errNoResponse},
                          Case{"12345", 0, 0}, Case{"1234", 0, err::errResponseTooShort}, Case{"123", 3, 0},
                          Case{"12", 3, err::errResponseTooShort}, Case{"123456789", 9, 0}}) {
        const auto e = qmtest::raisedBy([&] { CheckResponse(c.reply, c.minimum); });
        EXPECT_EQ(e ? e->number() : 0, c.raises) << c.reply.constData() << " min " << c.minimum;
    }
    const auto none = qmtest::raisedBy([] { CheckResponse(QByteArray()); });
    ASSERT_TRUE(none);
    EXPECT_EQ(none->description(), text(10001, 1) + QStringLiteral("\r\n\r\n") + text(10001, 2) + QLatin1Char('\t'));
    EXPECT_EQ(none->source(), QStringLiteral("CheckResponse."));

    const auto shortOne = qmtest::raisedBy([] {
        const HandlingError handling(QmError(err::errChecksum, QString(), QStringLiteral("Cmd_Code.")));
        CheckResponse(QByteArray("\x3B\x03\x3F", 3));
    });
    ASSERT_TRUE(shortOne);
    EXPECT_EQ(shortOne->description(), text(10004, 1) + QStringLiteral("\t\x3B\x03\x3F"));
    EXPECT_EQ(shortOne->source(), QStringLiteral("CheckResponse.Cmd_Code."));
}

// The box of a missing answer says how the device answered, as the link saw it: not at all, late or more than once
// beyond telling apart, or only after the reply time-out, which it names with its value and the option's caption;
// later than the program waits for any device, and that nothing was written unless the job checking the reply has
// sent a write (whose job then says itself what the device holds).
TEST_F(Reply, TheMissingAnswerSaysHowTheDeviceAnswered) {
    static NoAnswer seen;
    setNoAnswerQuery([] { return seen; });
    struct Case {
        NoAnswer answer;
        WriteSent written;
        QString text;
    };
    const QString gap = QStringLiteral("\r\n\r\n");
    const QString late = text(10033, 1).replace(QStringLiteral("%%"), QStringLiteral("450")) + gap +
                         text(10033, 2).replace(QStringLiteral("%%"), text(2001, 1));
    const QString tooLate = text(10034, 1).replace(QStringLiteral("%%"), QStringLiteral("2500")) + gap + text(10034, 2);
    const Case cases[] = {
        {{NoAnswer::Why::Silent, 300}, WriteSent::No, text(10001, 1) + gap + text(10001, 2)},
        {{NoAnswer::Why::Silent, 300}, WriteSent::Yes, text(10001, 1) + gap + text(10001, 2)},
        {{NoAnswer::Why::Unclear, 300}, WriteSent::No, text(10032, 1) + gap + text(10032, 2)},
        {{NoAnswer::Why::Late, 450}, WriteSent::No, late},
        {{NoAnswer::Why::Late, 450}, WriteSent::Yes, late},
        {{NoAnswer::Why::TooLate, 300, 2500}, WriteSent::No,
         tooLate + u' ' + text(10034, 3) + u' ' + text(10034, 4)},
        {{NoAnswer::Why::TooLate, 300, 2500}, WriteSent::Yes, tooLate + u' ' + text(10034, 4)},
    };
    for (const Case& c : cases) {
        seen = c.answer;
        const auto e = qmtest::raisedBy([&] { CheckResponse(QByteArray(), 0, c.written); });
        EXPECT_EQ(e ? e->description() : QString(), c.text + u'\t');
        if (c.written == WriteSent::No) {
            EXPECT_EQ(noResponseText(), c.text);
        }
        EXPECT_FALSE(c.text.contains(QStringLiteral("%%"))) << c.text.toStdString();
    }
    setNoAnswerQuery(nullptr);
    EXPECT_EQ(noResponseText(), text(10001, 1) + gap + text(10001, 2));
}
