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
