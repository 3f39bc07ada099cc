#pragma once
// The user's locale (language code, list separator) and the program font that every window takes.
#include <QString>

class QFont;
class QLocale;
class QWidget;

namespace qm {

struct FontInfo {
    bool Bold = false;    // weight 700 or more
    bool Italic = false;
    QString Name;
    qint16 Size = 0;      // points
};

namespace app {
// The program font: the system's message font, set by the main window's load; empty until then.
inline FontInfo AppFont;
}  // namespace app

// The user's language code: the locale's name ("de-DE"), else from a Windows language id, else "en". Never empty.
QString GetUserLanguageCode();
// A locale name as the system gives it ("de_DE", "de_DE.UTF-8", "C") in code form ("de-DE"); empty for the
// C and POSIX locales.
QString LocaleNameToCode(const QString& localeName);
// The code of a Windows language id: primary language in the low byte, region selector in the high byte.
QString LanguageCodeFromLangId(quint16 languageId);
// A language id written as hex text ("407"): padded to four digits, then read. 0 when it is not hex.
quint16 LangIdFromHexText(const QString& hexText);

// The user's list separator: ";" where the decimal separator is a comma, else ",".
QString GetListSeparator();
QString ListSeparatorFor(const QLocale& locale);

// The system font of that kind: 0 caption, 1 small caption, 2 menu, 3 status bar, 4 message. Empty for others.
FontInfo GetSystemFont(int which);
// A font as FontInfo, its size in whole points at `dpi` (pixel-sized fonts converted, halves to even).
FontInfo FontInfoFromFont(const QFont& font, double dpi);
// Pixels to points at a resolution: |pixels| × 72 ÷ dpi in single precision, halves to even (12 px at 96 dpi: 9).
qint16 PixelsToPoints(int pixels, double dpi);
bool IsBoldWeight(int weight);

// Gives the window the program font's name, and each of its controls the name and size.
void ApplyAppFont(QWidget* window);
// Pads the tool-tip of every control of the window (PadToolTipText of the trimmed text; blanks only: none).
void PadToolTips(QWidget* window);
// " " + the text without "&" and "…" + " "; not trimmed.
QString PadToolTipText(const QString& text);
// A tool-tip that shows text from the bus, a file or the user exactly as it is, never read as markup.
QString PlainToolTip(const QString& text);

}  // namespace qm
