/*
 * Derives language codes and the list separator from the system locale, and reads system fonts
 * into FontInfo values with sizes in whole points. ApplyAppFont then spreads the shared
 * app::AppFont over a window and its controls, so that font must be set beforehand to have an
 * effect. The tool-tip helpers pad texts or keep them from being read as markup.
 */
#include "frame/widgets/LocaleFont.h"

#include "frame/core/ByteText.h"
#include "frame/core/Rounding.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLocale>
#include <QScreen>
#include <QTextDocument>
#include <QWidget>

#include <array>
#include <cmath>

namespace qm {

namespace {
struct Language {
    quint8 primary;
    const char* code;
};

// Windows primary language ids and the codes the program uses for them ("sp" and "jp" are its own).
constexpr std::array<Language, 30> kLanguages{{
    {2, "bg"}, {3, "ca"}, {5, "cs"}, {6, "da"}, {7, "de"}, {8, "el"}, {9, "en"}, {10, "sp"}, {11, "fi"},
    {12, "fr"}, {13, "he"}, {14, "hu"}, {15, "is"}, {16, "it"}, {17, "jp"}, {19, "nl"}, {20, "no"}, {21, "pl"},
    {22, "pt"}, {24, "ro"}, {25, "ru"}, {26, "hr"}, {27, "sk"}, {29, "sv"}, {31, "tr"}, {34, "uk"}, {35, "be"},
    {37, "et"}, {38, "lv"}, {39, "lt"},
}};

struct Region {
    quint8 primary;
    quint8 selector;  // the high byte of the language id
    const char* suffix;
};

// The regions that are written out; any other selector gives the language code alone.
constexpr std::array<Region, 11> kRegions{{
    {7, 4, "-DE"}, {7, 8, "-CH"}, {7, 12, "-AT"}, {7, 16, "-LU"}, {7, 20, "-LI"},
    {9, 4, "-US"}, {9, 8, "-GB"}, {9, 12, "-AU"}, {9, 16, "-CA"}, {9, 20, "-NZ"}, {9, 24, "-IE"},
}};

double screenDpiY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 96 dpi stands in when there is no screen or it reports no usable resolution.
    return screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
}

QFont systemFontOf(int which) {
    switch (which) {
    case 0: return QFontDatabase::systemFont(QFontDatabase::TitleFont);
    case 1: return QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    case 2: return QApplication::font("QMenu");
    case 3: return QApplication::font("QStatusBar");
    // Also serves kind 4, the message font; GetSystemFont turns away numbers outside 0 to 4 before
    // they get here.
    default: return QApplication::font("QMessageBox");
    }
}
}  // namespace

QString LocaleNameToCode(const QString& localeName) {
    // Drops the encoding and the modifier, so "de_DE.UTF-8" and "de_DE@euro" both leave "de_DE".
    QString name = localeName.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX")) return {};
    return name.replace(QLatin1Char('_'), QLatin1Char('-'));
}

QString LanguageCodeFromLangId(quint16 languageId) {
    // 0x0407 splits into primary 7 and selector 4 and gives "de-DE"; 0x0807 has selector 8 and
    // gives "de-CH". A German id with an unlisted selector gives "de", and an unlisted primary
    // gives "en".
    const quint8 primary = languageId & 0xFF;
    const quint8 selector = languageId >> 8;
    for (const Language& language : kLanguages) {
        if (language.primary != primary) continue;
        QString code = QString::fromLatin1(language.code);
        for (const Region& r : kRegions)
            if (r.primary == primary && r.selector == selector) code += QString::fromLatin1(r.suffix);
        return code;
    }
    return QStringLiteral("en");
}

quint16 LangIdFromHexText(const QString& hexText) {
    bool ok = false;
    // "407" becomes "0000407", whose last four digits "0407" read as 1031. Longer text loses its
    // leading digits, and empty text reads as 0.
    const uint id = (QStringLiteral("0000") + hexText.trimmed()).right(4).toUInt(&ok, 16);
    return ok ? quint16(id) : 0;
}

QString GetUserLanguageCode() {
    const QString fromName = LocaleNameToCode(QLocale::system().name());
    if (!fromName.isEmpty()) return fromName;
    // Linux has no Windows language id to fall back on; the table then gives "en".
    const QString code = LanguageCodeFromLangId(0);
    return code.isEmpty() ? QStringLiteral("en") : code;
}

QString ListSeparatorFor(const QLocale& locale) {
    // Where 1,5 is a number, a comma between list entries would be ambiguous.
    return locale.decimalPoint() == QLatin1String(",") ? QStringLiteral(";") : QStringLiteral(",");
}

QString GetListSeparator() { return ListSeparatorFor(QLocale::system()); }

qint16 PixelsToPoints(int pixels, double dpi) {
    // Keeps a missing resolution from dividing by zero.
    if (dpi <= 0) return 0;
    // 14 pixels at 96 dpi are 10.5 points, which round to 10; 10 pixels are 7.5 and round to 8.
    const float points = std::fabs(float(pixels) * 72.0f / float(dpi));
    return clampedRound<qint16>(points);
}

bool IsBoldWeight(int weight) { return weight >= QFont::Bold; }

FontInfo FontInfoFromFont(const QFont& font, double dpi) {
    FontInfo info;
    info.Name = font.family();
    // A QFont is sized either in pixels or in points, and the unused one reads -1. With neither
    // set, Size stays 0.
    if (font.pixelSize() > 0) {
        info.Size = PixelsToPoints(font.pixelSize(), dpi);
    } else if (font.pointSizeF() > 0) {
        info.Size = clampedRound<qint16>(float(font.pointSizeF()));
    }
    info.Bold = IsBoldWeight(font.weight());
    info.Italic = font.italic();
    return info;
}

FontInfo GetSystemFont(int which) {
    // Without this check, the default case of systemFontOf would answer an unknown kind with the
    // message font.
    if (which < 0 || which > 4) return {};
    return FontInfoFromFont(systemFontOf(which), screenDpiY());
}

void ApplyAppFont(QWidget* window) {
    if (!window) return;
    const FontInfo& app = app::AppFont;
    // An empty program font (before the main window set it) is refused control by control, as the toolkit would.
    auto applyTo = [&](QWidget* w, bool withSize) {
        // Starts from the widget's present font, so its weight and slant survive; the Bold and
        // Italic of the program font are not applied.
        QFont font = w->font();
        if (!app.Name.isEmpty()) font.setFamily(app.Name);
        if (withSize && app.Size > 0) font.setPointSize(app.Size);
        w->setFont(font);
    };
    // The window itself takes only the name and keeps its own size. findChildren then reaches
    // nested controls as well, not just direct children.
    applyTo(window, false);
    for (QWidget* child : window->findChildren<QWidget*>()) applyTo(child, true);
}

QString PadToolTipText(const QString& text) {
    return QLatin1Char(' ') + RemoveMenuControlChars(text) + QLatin1Char(' ');
}

QString PlainToolTip(const QString& text) {
    // Text such as "<b>x</b>" would otherwise show as a bold x; converted, it shows its tags.
    // WhiteSpacePre keeps its blanks and line breaks.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

void PadToolTips(QWidget* window) {
    if (!window) return;
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        // Trimming first lets this run repeatedly on a window: " Open " goes back to "Open" before
        // it is padded, so blanks do not pile up.
        const QString tip = (*it)->toolTip().trimmed();
        (*it)->setToolTip(tip.isEmpty() ? QString() : PadToolTipText(tip));
    }
}

}  // namespace qm
