// Every language text the link shows is in the English language file.
#include "LinkFixture.h"

using namespace qm;

TEST(LinkLanguageTexts, AllPresentInEnglish) {
    for (const int id : {30, 31, 32, 33, 1010, 1011, 1012, 1013, 1014, 1022, 1023, 3050, 3051, 3052, 3053,
                         3054, 3056, 3057, 3058, 3059, 10007, 10014, 10024}) {
        const QString text = LoadResString(QStringLiteral("EN"), id);
        EXPECT_FALSE(text.contains(QStringLiteral("not found"))) << id;
    }
    for (const int id : {1023, 3051, 3054, 10007})
        EXPECT_TRUE(LoadResString(QStringLiteral("EN"), id).contains(QStringLiteral("%%"))) << id;
    EXPECT_FALSE(LoadResString(QStringLiteral("EN"), 10024, 2).contains(QStringLiteral("not found")));
    // A port gone: the port opened in its place, or the lost port opened again when back and the device named that
    // another program holds.
    for (const auto& [part, token] : {std::pair{2, "##"}, std::pair{3, "%%"}, std::pair{4, ""}}) {
        const QString text = LoadResString(QStringLiteral("EN"), 3054, part);
        EXPECT_FALSE(text.contains(QStringLiteral("not found"))) << part;
        EXPECT_TRUE(text.contains(QLatin1String(token))) << part;
    }
    // A port a closing start of the program holds: what that start does, on the port named, and what follows.
    for (const auto& [id, token] : {std::pair{3046, "%%port"}, std::pair{3047, "%%port"}, std::pair{3048, ""}}) {
        const QString text = LoadResString(QStringLiteral("EN"), id);
        EXPECT_FALSE(text.contains(QStringLiteral("not found"))) << id;
        EXPECT_TRUE(text.contains(QLatin1String(token))) << id;
    }
    // A device that cannot be opened is named with its port and the system's reason.
    for (const int id : {3057, 3058, 3059})
        for (const char* token : {"%%device", "%%port", "%%reason"})
            EXPECT_TRUE(LoadResString(QStringLiteral("EN"), id).contains(QLatin1String(token))) << id << token;
}
