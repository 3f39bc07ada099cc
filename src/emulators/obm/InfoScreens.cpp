// The information screens of the emulated LCD: the not-implemented notice, the settings screen with the
// emulator language, and the navigation position.
#include "emulators/obm/BmbtWindow.h"
#include "frame/core/ByteText.h"

#include "emulators/ShapeWidget.h"
#include "emulators/obm/EmulatorLanguage.h"
#include "frame/core/ProgramState.h"

#include <QComboBox>
#include <QFontDatabase>

#include <algorithm>

namespace qm {

using namespace obm;

namespace {



void setBoxFont(QWidget* w, const QFont& like, bool fixedPitch, bool bold) {
    QFont f = fixedPitch ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : like;
    // pointSize() is -1 for a font sized in pixels, hence the fallback to 12 points.
    f.setPointSize(like.pointSize() > 0 ? like.pointSize() : 12);
    f.setBold(bold);
    w->setFont(f);
}

}  // namespace

// Shares StatusField[7] with the settings and navigation screens, so text, place, font, alignment,
// wrapping and colours are all set again here. The place is worked out from the geometry of
// StatusField 0, 1 and 5, which must be laid out before.
void BmbtWindow::ShowNotImplementedMessage(const QString& MenuCaption) {
    DisplayMode = ModeNotImplemented;
    ClearLCD();
    LcdText* title = StatusField[5];
    title->setBoxText(MenuCaption.toUpper());
    LcdText* box = StatusField[7];
    box->setBoxText(QLatin1Char('"') + MenuCaption.toUpper() + QLatin1Char('"') + kCrLf +
                    QStringLiteral("is not implemented in the emulator."));
    lcd::place(box, lcd::notImplementedBox(QRectF(StatusField[1]->geometry()), QRectF(StatusField[0]->geometry()),
                                      QRectF(title->geometry())));
    setBoxFont(box, title->font(), false, true);
    box->setAlignment(Qt::AlignCenter);
    box->setWordWrap(true);
    box->setColours(LCD_Bkgnd->fillColor(), title->palette().color(QPalette::WindowText));
    box->show();
    box->raise();
}

// The caption passed in is ignored: the title comes from the language file through
// UpdateSettingsScreen. The steps that read language files come after the label is placed and
// shown, and an error in one of them leaves before the combo box is shown.
void BmbtWindow::ShowSettingsScreen(const QString&) {
    DisplayMode = ModeSettings;
    ClearLCD();
    LcdText* title = StatusField[5];
    LcdText* box = StatusField[7];
    lcd::place(box, lcd::settingsLabel(QRectF(StatusField[1]->geometry()), QRectF(title->geometry())));
    setBoxFont(box, title->font(), true, false);
    box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    box->setWordWrap(false);
    box->setColours(LCD_Bkgnd->fillColor(), title->palette().color(QPalette::WindowText));
    box->show();
    box->raise();
    // The list starts at the label's right edge, so the label must have its final place first: at
    // x 10 and 150 wide, it puts the list at x 160.
    Cbo_EmulatorLng->move(box->x() + box->width(), box->y());
    Cbo_EmulatorLng->setFont(box->font());
    QPalette colours = Cbo_EmulatorLng->palette();
    // Styles differ in which palette role they paint a combo box with, so background and text
    // colours are each set for three roles.
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        colours.setColor(role, LCD_Bkgnd->fillColor());
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        colours.setColor(role, title->palette().color(QPalette::WindowText));
    Cbo_EmulatorLng->setPalette(colours);
    ShowSWversion();
    UpdateSettingsScreen();
    fillLanguageList();
    Cbo_EmulatorLng->show();
    Cbo_EmulatorLng->raise();
}

// The languages, sorted by display name without regard to case; each item keeps its file name, so two files with
// one display name stay apart. The current file's item is selected, and a selection made here saves nothing.
void BmbtWindow::fillLanguageList() {
    const QStringList pieces = GetNavListOfLngFiles().split(QLatin1Char('!'));
    struct Language {
        QString name, file;
    };
    std::vector<Language> languages;
    for (const QString& piece : pieces) {
        // Splits at the first backslash: English\Lng_English.txt gives the name English and the
        // file Lng_English.txt. A piece without a backslash becomes a name with an empty file.
        const qsizetype slash = piece.indexOf(QLatin1Char('\\'));
        languages.push_back({piece.left(slash), slash < 0 ? QString() : piece.mid(slash + 1)});
    }
    // The stable sort keeps files with equal display names in the order the folder listing gave
    // them.
    std::stable_sort(languages.begin(), languages.end(), [](const Language& a, const Language& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    const QString current = currentEmulatorLngFile();
    // Raised only after the calls that can fail on a language file, so such an error cannot leave
    // it set. It must cover the filling too, because adding the first item to an empty combo box
    // already makes that item current.
    fillingLanguages_ = true;
    Cbo_EmulatorLng->clear();
    int selected = -1;
    for (const Language& l : languages) {
        if (selected < 0 && l.file.compare(current, Qt::CaseInsensitive) == 0) selected = Cbo_EmulatorLng->count();
        Cbo_EmulatorLng->addItem(l.name, l.file);
    }
    // Stays -1 when the current file is not in the list, which leaves the combo box without a
    // selection.
    Cbo_EmulatorLng->setCurrentIndex(selected);
    fillingLanguages_ = false;
}

void BmbtWindow::ShowSWversion() {
    LcdText* version = StatusField[6];
    // Before a menu has been built there is no bar 0 to measure, and the width counts as 0.
    const float bar0Width = MenuBar.isEmpty() ? 0.0f : float(MenuBar[0]->width());
    lcd::place(version, lcd::versionField(lcdRect(), QRectF(StatusField[1]->geometry()), bar0Width));
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    version->setBoxText(QStringLiteral("SW  ") + app::AppVersionText);
    version->show();
    version->raise();
}

void BmbtWindow::UpdateSettingsScreen() {
    // Both texts are read before either field is changed, so a missing entry raises with the old
    // title and label still in place.
    const QString file = GetNavResourceFilename();
    const QString title = GetNavResourceText(file, 1, 29).toUpper();
    const QString label = GetNavResourceText(file, 1, 347);
    StatusField[5]->setBoxText(title);
    StatusField[7]->setBoxText(label);
}

void BmbtWindow::ShowNavPosition(const QString& MenuCaption) {
    DisplayMode = ModeNavPosition;
    ClearLCD();
    LcdText* title = StatusField[5];
    title->setBoxText(MenuCaption.toUpper());
    LcdText* box = StatusField[7];
    // Emptied first so that the previous screen's text does not show if the heading lookup in
    // NavUpdateScreen raises.
    box->setBoxText(QString());
    lcd::place(box, lcd::navPositionBox(QRectF(StatusField[1]->geometry()), QRectF(StatusField[0]->geometry()),
                                   QRectF(title->geometry())));
    setBoxFont(box, title->font(), true, false);
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->setWordWrap(false);
    box->setColours(LCD_Bkgnd->fillColor(), title->palette().color(QPalette::WindowText));
    box->show();
    box->raise();
    NavUpdateScreen();
}

// Replaces only the text of StatusField[7]; font, place and colours come from ShowNavPosition. As
// other screens use the same field, call it only while the navigation position is displayed, or it
// overwrites their text.
void BmbtWindow::NavUpdateScreen() {
    const QString heading = GetNavResourceText(GetNavResourceFilename(), 1, 70);
    // A line not yet received counts as blank, so the box keeps its nine rows. With only A, B and
    // C present, rows 6, 7 and 9 show them and rows 3 and 4 stay blank.
    const auto line = [this](int i) { return i < NavPositionLines.size() ? NavPositionLines[i] : QString(); };
    const QStringList lines{heading, QString(), line(3), line(4), QString(), line(0), line(1), QString(), line(2)};
    StatusField[7]->setBoxText(lines.join(kCrLf));
}

}  // namespace qm
