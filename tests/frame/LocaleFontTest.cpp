/*
 * Tests the helpers that turn locale names and language ids into language codes, convert and apply
 * fonts, and pad tooltips. The conversions are checked with tables of inputs and results. Where a
 * value depends on the machine, the tests compare it with what Qt reports or require just that it
 * is usable. The widget tests build small windows and look at the controls after one call on the
 * window.
 */
#include "frame/widgets/LocaleFont.h"

#include "support/ProgramStateGuard.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using namespace qm;

TEST(Locale, LocaleNamesBecomeCodes) {
    struct Case { const char* name; const char* code; };
    // The encoding after the dot and the modifier after "@" are dropped, and the underscore
    // becomes a hyphen. C and POSIX name no language and give an empty code.
    for (const Case& c : {Case{"de_DE", "de-DE"}, Case{"de_DE.UTF-8", "de-DE"}, Case{"sr_RS@latin", "sr-RS"},
                          Case{"fr", "fr"}, Case{"C", ""}, Case{"POSIX", ""}, Case{"", ""}})
        EXPECT_EQ(LocaleNameToCode(QString::fromLatin1(c.name)), QString::fromLatin1(c.code)) << c.name;
}

TEST(Locale, LanguageIdTable) {
    struct Case { quint16 id; const char* code; };
    // The low byte selects the language and the high byte the region: 0x0C07, 0x0807 and 0x0407
    // share 07 and differ in the country. Without a known region the bare language remains, as for
    // 0x0007 and 0x2009. Ids the table doesn't cover, such as 0x0000, end in "en".
    for (const Case& c : {Case{0x0C07, "de-AT"}, Case{0x0807, "de-CH"}, Case{0x0407, "de-DE"}, Case{0x1007, "de-LU"},
                          Case{0x1407, "de-LI"}, Case{0x0007, "de"}, Case{0x0409, "en-US"}, Case{0x0809, "en-GB"},
                          Case{0x1809, "en-IE"}, Case{0x0C09, "en-AU"}, Case{0x2009, "en"}, Case{0x0C0A, "sp"},
                          Case{0x0411, "jp"}, Case{0x0405, "cs"}, Case{0x0404, "en"}, Case{0x0804, "en"},
                          Case{0x041D, "sv"}, Case{0x0427, "lt"}, Case{0x0000, "en"}})
        EXPECT_EQ(LanguageCodeFromLangId(c.id), QString::fromLatin1(c.code)) << std::hex << c.id;
}

TEST(Locale, LanguageIdTextIsPaddedToFourDigits) {
    EXPECT_EQ(LangIdFromHexText(QStringLiteral("407")), 0x0407);
    EXPECT_EQ(LanguageCodeFromLangId(LangIdFromHexText(QStringLiteral("407"))), QStringLiteral("de-DE"));
    EXPECT_EQ(LangIdFromHexText(QStringLiteral("00000C07")), 0x0C07);
    // Text that is no hex number gives 0, which the table above turns into "en".
    EXPECT_EQ(LangIdFromHexText(QStringLiteral("xyz")), 0);
}

TEST(Locale, UserLanguageCodeIsNeverEmpty) {
    const QString code = GetUserLanguageCode();
    // The expected value is worked out from the same system locale, so the test holds on any
    // machine; under the C locale the name yields no code and "en" takes its place.
    const QString fromLocale = LocaleNameToCode(QLocale::system().name());
    EXPECT_EQ(code, fromLocale.isEmpty() ? QStringLiteral("en") : fromLocale);
}

TEST(Locale, ListSeparatorFollowsTheDecimalSeparator) {
    // German uses the comma as decimal separator, so lists need the semicolon; with a decimal
    // point the comma is free.
    EXPECT_EQ(ListSeparatorFor(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral(";"));
    EXPECT_EQ(ListSeparatorFor(QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral(","));
    EXPECT_FALSE(GetListSeparator().isEmpty());
}

TEST(Fonts, PixelsToPointsRoundHalvesToEven) {
    struct Case { int pixels; double dpi; int points; };
    // Points are pixels * 72 / dpi: 14 * 72 / 96 = 10.5 goes to the even 10, while 13 gives 9.75
    // and so 10. The sign of a pixel height is ignored, and a dpi of 0 gives 0 instead of a
    // division by zero.
    for (const Case& c : {Case{12, 96, 9}, Case{11, 96, 8}, Case{14, 96, 10}, Case{13, 96, 10}, Case{-12, 96, 9},
                          Case{16, 120, 10}, Case{10, 120, 6}, Case{12, 0, 0},
                          // Beyond 16 bits: the largest size, not an undefined conversion.
                          Case{1000000, 96, 32767}, Case{12, 1e-300, 32767}})
        EXPECT_EQ(PixelsToPoints(c.pixels, c.dpi), c.points) << c.pixels << " px at " << c.dpi;
}

TEST(Fonts, FontInfoFromFont) {
    EXPECT_FALSE(IsBoldWeight(600));
    EXPECT_TRUE(IsBoldWeight(700));
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size leaves the font without a point size, so the size has to be computed: 12 * 72 /
    // 96 = 9.
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    font.setItalic(true);
    FontInfo info = FontInfoFromFont(font, 96);
    EXPECT_EQ(info.Name, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(info.Size, 9);
    EXPECT_FALSE(info.Bold);
    EXPECT_TRUE(info.Italic);
    font.setWeight(QFont::Bold);
    // This replaces the pixel size, and the 11 points are then taken over without conversion.
    font.setPointSize(11);
    info = FontInfoFromFont(font, 96);
    EXPECT_TRUE(info.Bold);
    EXPECT_EQ(info.Size, 11);
}

TEST(Fonts, SystemFonts) {
    // Numbers outside the known range give an empty FontInfo, not an error; 5 is the first one
    // above the valid 4.
    for (int which : {5, -1, 99}) {
        const FontInfo none = GetSystemFont(which);
        EXPECT_TRUE(none.Name.isEmpty() && none.Size == 0 && !none.Bold && !none.Italic) << which;
    }
    const FontInfo message = GetSystemFont(4);
    EXPECT_FALSE(message.Name.isEmpty());
    EXPECT_GT(message.Size, 0);
}

TEST(Fonts, ApplyAppFontSetsTheNameOnTheWindowAndNameAndSizeOnEachControl) {
    qmtest::ProgramStateGuard state;
    const FontInfo saved = app::AppFont;
    app::AppFont = FontInfo{false, false, QStringLiteral("DejaVu Serif"), 14};
    QWidget window;
    // The window gets a size unlike the program font's 14, which shows that just its font name is
    // replaced.
    QFont designed = window.font();
    designed.setPointSize(7);
    window.setFont(designed);
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Label"));
    auto* button = new QPushButton(QStringLiteral("Button"));
    // The layout already belongs to the window, so adding a control makes it a child of the
    // window, which then also deletes it.
    layout->addWidget(label);
    layout->addWidget(button);
    ApplyAppFont(&window);
    EXPECT_EQ(window.font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(window.font().pointSize(), 7);
    for (QWidget* control : {static_cast<QWidget*>(label), static_cast<QWidget*>(button)}) {
        EXPECT_EQ(control->font().family(), QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(control->font().pointSize(), 14);
    }
    // An empty program font (before the main window set it) leaves the controls as they are.
    app::AppFont = FontInfo{};
    ApplyAppFont(&window);
    EXPECT_EQ(label->font().pointSize(), 14);
    // EXPECT checks do not leave the test, so this line is reached even after one has failed.
    app::AppFont = saved;
}

TEST(ToolTips, PadToolTipText) {
    // The "&" and the ellipsis are removed and one blank is put on each side, even around an empty
    // text.
    EXPECT_EQ(PadToolTipText(QStringLiteral("&File")), QStringLiteral(" File "));
    EXPECT_EQ(PadToolTipText(QString()), QStringLiteral("  "));
    EXPECT_EQ(PadToolTipText(QStringLiteral("Open") + QChar(0x2026)), QStringLiteral(" Open "));
    EXPECT_EQ(PadToolTipText(QStringLiteral(" x ")), QStringLiteral("  x  "));  // not trimmed
}

TEST(ToolTips, PadToolTipsOnEveryControl) {
    QWidget window;
    auto* first = new QPushButton(&window);
    auto* padded = new QPushButton(&window);
    auto* blanks = new QPushButton(&window);
    auto* none = new QPushButton(&window);
    // On controls the text is trimmed before it is padded, so blanks don't pile up and a tooltip
    // that is already padded, like " Read ", stays the same.
    first->setToolTip(QStringLiteral("  &Save") + QChar(0x2026) + QStringLiteral(" "));
    padded->setToolTip(QStringLiteral(" Read "));
    blanks->setToolTip(QStringLiteral("   "));
    PadToolTips(&window);
    EXPECT_EQ(first->toolTip(), QStringLiteral(" Save "));
    EXPECT_EQ(padded->toolTip(), QStringLiteral(" Read "));
    // A tooltip of blanks becomes empty and not two blanks, unlike the result of PadToolTipText
    // for an empty text.
    EXPECT_EQ(blanks->toolTip(), QString());
    EXPECT_EQ(none->toolTip(), QString());
}
