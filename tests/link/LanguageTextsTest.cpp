// Every language text the link shows is in the English language file.
#include "LinkFixture.h"

using namespace qm;

TEST(LinkLanguageTexts, AllPresentInEnglish) {
    for (const int id : {30, 31, 32, 33, 1010, 1011, 1012, 1013, 1014, 1022, 3050, 3051, 3052, 3053, 10007, 10014}) {
        const QString text = LoadResString(QStringLiteral("EN"), id);
        EXPECT_FALSE(text.contains(QStringLiteral("not found"))) << id;
    }
    EXPECT_TRUE(LoadResString(QStringLiteral("EN"), 3051).contains(QStringLiteral("%%")));
    EXPECT_TRUE(LoadResString(QStringLiteral("EN"), 10007).contains(QStringLiteral("%%")));
}
