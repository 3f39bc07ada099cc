// The emulated LCD's screens: status lines, the main menu, the radio display, the menu and its cursor.
#include "emulators/obm/BmbtWindow.h"

#include "emulators/ShapeWidget.h"
#include "emulators/obm/BmbtFrames.h"
#include "emulators/obm/EmulatorLanguage.h"
#include "emulators/obm/KeyCaptions.h"
#include "frame/widgets/Twips.h"

#include <QComboBox>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cmath>

namespace qm {

using namespace obm;

namespace {
}  // namespace

// Points of the LCD texts per monitor model, in the order of the model list and of LcdTextSize. The 16:9 models
// show the sizes the screens are made for; the 4:3 models, whose LCD is three quarters as wide, the sizes that
// fit their narrower fields.
constexpr std::array<std::array<int, 3>, BmbtWindow::kModelCount> kLcdTextPoints{{
    {12, 10, 18},  // 16:9 E38, E39, X5
    {12, 10, 18},  // 16:9 E46
    {12, 10, 18},  // 16:9 X3/Z4
    {9, 8, 14},    // 4:3 E38, E39, X5
    {9, 8, 14},    // 4:3 E46
}};

// The row follows the model chosen in Cbo_Type; with no selection (-1) or an index past the table,
// the first row serves. The size enumerator is used directly as the column, so its order must
// match the table's.
void BmbtWindow::setTextFont(QWidget* w, LcdTextSize size, bool bold) const {
    const int model = Cbo_Type->currentIndex();
    const auto& points = kLcdTextPoints[model >= 0 && model < kModelCount ? model : 0];
    QFont f = w->font();
    f.setPointSize(points[std::size_t(size)]);
    f.setBold(bold);
    w->setFont(f);
}

// The origin is 0,0 rather than the widget's own position because the pieces are laid out inside
// LCD_Bkgnd, which is also the parent of the menu bars.
QRectF BmbtWindow::lcdRect() const { return QRectF(0, 0, LCD_Bkgnd->width(), LCD_Bkgnd->height()); }

// The menu key leads to the main menu from every screen, while RADIO-BM toggles between the main
// menu and the radio display and draws nothing from other screens. Any code passed here lights a
// dark LCD first. ClearLCD runs before each build because the builders do not hide the other
// screen's labels and bars themselves.
void BmbtWindow::UpdateScreen(int MODE) {
    if (!LcdOn) SwitchOnLCD();
    if (MODE == key::Menu) {
        ClearLCD();
        Build_LCD_Mk3Mk4_MainMenuDisplay();
    } else if (MODE == key::RadioBm) {
        if (DisplayMode == ModeMainMenu) {
            ClearLCD();
            Build_LCD_Mk4_RadioDisplay();
        } else if (DisplayMode == ModeRadio) {
            ClearLCD();
            Build_LCD_Mk3Mk4_MainMenuDisplay();
        }
    }
}

void BmbtWindow::Build_LCD_Mk3Mk4_MainMenuDisplay() {
    MenuStyle = 1;
    DisplayMode = ModeMainMenu;
    SwitchOnLCD();
    // Both status lines are placed before anything else: the title, the time and date, and the
    // corner bars are all computed from their geometry.
    DrawStatusLineBackground(1, DisplayMode);
    DrawStatusLineBackground(0, DisplayMode);
    BuildBottomStatusLine();
    DisplayPCDateTime();
    // The title, then every text, before the menu is built: a failed lookup leaves the old menu.
    const QString file = GetNavResourceFilename();
    LcdText* title = StatusField[5];
    lcd::place(title, lcd::titleField(lcdRect(), QRectF(StatusField[1]->geometry())));
    title->setColours(QColor::fromRgb(lcd::kStatusLineColour), Qt::white);
    setTextFont(title, LcdTextSize::Line, true);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setBoxText(GetNavResourceText(file, 1, 10));
    title->show();
    title->raise();
    QStringList texts;
    // An entry of 0 still adds an empty text, so each item keeps its index and thus its place, its
    // click number and its cursor position.
    for (const int entry : kMainMenuEntries) texts.append(entry ? GetNavResourceText(file, 1, entry) : QString());
    MainMenuTexts = texts;
    LoadMenu(MainMenuTexts);
    // The cursor frame is computed from the item's bar and label, so it can only be placed after
    // LoadMenu has laid them out.
    PositionMenuCursor(SelectedMenuItem);
}

void BmbtWindow::Build_LCD_Mk4_RadioDisplay() {
    MenuStyle = 1;
    DisplayMode = ModeRadio;
    DrawStatusLineBackground(1, ModeRadio);
    DrawStatusLineBackground(0, ModeRadio);
    BuildBottomStatusLine();
    DisplayPCDateTime();
    MenuButton->hide();
    const QColor back = QColor::fromRgb(lcd::kStatusLineColour);
    // Fields 1 to 8 are all hidden and restyled, but the loop at the end shows only 0 to 6, so 7
    // and 8 stay hidden on this screen.
    for (int i = 1; i <= 8; ++i) {
        Field[i]->hide();
        Field[i]->setColours(back, Qt::white);
        Field[i]->setAlignment(Qt::AlignCenter);
        setTextFont(Field[i], LcdTextSize::Field, true);
    }
    const std::array<QRectF, 7> fields = lcd::radioFields(lcdRect());
    // Raising in index order puts field 6 above fields 3 and 5, whose area it spans.
    for (int i = 1; i <= 6; ++i) {
        Field[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        lcd::place(Field[i], fields[i]);
        Field[i]->raise();
    }
    // Fields 1 and 2 sit at the LCD's right edge, so their texts are aligned to it, overriding the
    // left alignment set in the loop.
    Field[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Field[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lcd::place(Field[0], fields[0]);
    Field[0]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Field[0]->setColours(back, Qt::white);
    setTextFont(Field[0], LcdTextSize::Radio, false);
    Field[0]->show();
    Field[0]->raise();
    for (int i = 0; i <= 6; ++i) Field[i]->show();
}

// StatusBar 0 is the bottom line and 1 the top one. The heights are stored even when another
// number draws nothing, and a mode without heights of its own goes on with those of the screen
// before it.
void BmbtWindow::DrawStatusLineBackground(int StatusBar, int mode) {
    statusHeights_ = lcd::statusLineHeights(lcdRect(), mode, statusHeights_);
    LcdText* line = nullptr;
    if (StatusBar == 0) {
        line = StatusField[0];
        lcd::place(line, lcd::bottomStatusLine(lcdRect(), statusHeights_.bottom));
    } else if (StatusBar == 1) {
        line = StatusField[1];
        lcd::place(line, lcd::topStatusLine(lcdRect(), statusHeights_.top));
    } else {
        return;
    }
    line->setColours(QColor::fromRgb(lcd::kStatusLineColour), Qt::white);
    line->setBoxText(QString());
    line->raise();
    line->show();
}

// Field 2 is the time and field 3 the date. Both are placed from the bottom line's geometry, so
// DrawStatusLineBackground(0, ...) must have run first.
void BmbtWindow::BuildBottomStatusLine() {
    const QRectF time = lcd::timeField(lcdRect(), QRectF(StatusField[0]->geometry()));
    for (int i : {2, 3}) {
        LcdText* t = StatusField[i];
        t->setColours(QColor::fromRgb(lcd::kStatusLineColour), Qt::white);
        setTextFont(t, LcdTextSize::Line, true);
        lcd::place(t, i == 2 ? time : lcd::dateField(lcdRect(), time));
        t->setAlignment((i == 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        t->show();
        t->raise();
    }
}

// Widgets are hidden, not deleted, so the next screen can use them again. The status lines, title,
// time and date stay visible; ClearStatusLine hides those.
void BmbtWindow::ClearLCD() {
    for (LcdText* label : MenuLabel) label->hide();
    for (ShapeWidget* bar : MenuBar) bar->hide();
    MenuBarsDrawn = false;
    StatusField[7]->hide();
    StatusField[6]->hide();
    for (LcdText* f : Field) f->hide();
    Cbo_EmulatorLng->hide();
}

void BmbtWindow::ClearStatusLine() {
    for (int i = 0; i <= 7; ++i) StatusField[i]->hide();
}

// DisplayMode goes to ModeOff, so a later RADIO-BM key lights the LCD but finds no screen to
// toggle from.
void BmbtWindow::SwitchOffLCD() {
    ClearLCD();
    ClearStatusLine();
    LCD_Bkgnd->setFillColor(QColor::fromRgb(lcd::kOffColour));
    LcdOn = false;
    DisplayMode = ModeOff;
}

// DisplayMode is left alone here; the method that builds the screen sets it.
void BmbtWindow::SwitchOnLCD() {
    LCD_Bkgnd->setFillColor(LcdBackColour);
    LcdOn = true;
}

// Only stores the colour; the LCD takes it on at the next SwitchOnLCD.
void BmbtWindow::setColours() { LcdBackColour = QColor::fromRgb(lcd::kLitColour); }

// Each step reads what the one before it placed: the item bars need the corner bars, and the
// labels need the item bars. Twelve texts give 6 rows and so 12 item bars.
void BmbtWindow::LoadMenu(const QStringList& MenuText) {
    const int rows = lcd::menuRows(int(MenuText.size()) - 1);
    Load_MenuBars();
    Draw_MenuHorizontalBars();
    Draw_MenuVerticalBars(rows);
    Load_MenuLabels(MenuText);
    Draw_MenuLabels(MenuText);
}

// The 20 bars are created once and kept: 0 to 11 belong to the items, 12 to 15 are the corners and
// 16 to 19 the cursor. The cursor bars get their colour in PositionMenuCursor.
void BmbtWindow::Load_MenuBars() {
    while (MenuBar.size() < 20) {
        auto* bar = new ShapeWidget(ShapeWidget::Shape::Rectangle, LCD_Bkgnd);
        bar->hide();
        MenuBar.append(bar);
    }
    for (int i = 0; i <= 15; ++i) {
        MenuBar[i]->setFillColor(QColor::fromRgb(lcd::kBarColour));
        MenuBar[i]->resize(int(lcd::kItemBarWidth), int(lcd::kItemBarHeight));
    }
}

void BmbtWindow::Draw_MenuHorizontalBars() {
    if (MenuBar.size() < 20) Load_MenuBars();
    const std::array<QRectF, 4> corners = lcd::cornerBars(lcdRect(), QRectF(StatusField[1]->geometry()),
                                                          QRectF(StatusField[0]->geometry()));
    for (int i = 0; i < 4; ++i) {
        lcd::place(MenuBar[12 + i], corners[i]);
        MenuBar[12 + i]->show();
        MenuBar[12 + i]->raise();
    }
    MenuBarsDrawn = true;
}

void BmbtWindow::Draw_MenuVerticalBars(int Rows) {
    // Rows above 6 would reach the corner bars' elements; no menu has more than 12 texts.
    Rows = std::clamp(Rows, 0, 6);
    const QRectF c12(MenuBar[12]->geometry()), c13(MenuBar[13]->geometry());
    for (int i = 0; i < 2 * Rows; ++i) {
        // The bars are placed but not shown here; Draw_MenuLabels shows a bar once it knows that
        // its item has a text.
        lcd::place(MenuBar[i], lcd::itemBar(i, Rows, c12, c13));
        MenuBar[i]->raise();
    }
}

void BmbtWindow::Load_MenuLabels(const QStringList& MenuLabelCaptions) {
    const int upper = int(MenuLabelCaptions.size()) - 1;
    for (int i = 0; i <= upper; ++i) {
        if (i >= MenuLabel.size()) {
            auto* label = newLcdText();
            // The index is captured by value and stays right because labels are only appended and
            // removed at the end of the list.
            connect(label, &LcdText::clicked, this, [this, i] { MenuLabel_Click(i); });
            MenuLabel.append(label);
        }
        LcdText* label = MenuLabel[i];
        label->hide();
        // The background is copied from the LCD's present fill, so the LCD must be lit before the
        // labels are loaded.
        label->setColours(LCD_Bkgnd->fillColor(), Qt::white);
        setTextFont(label, LcdTextSize::Line, true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Labels beyond the last text go; the last text keeps its label.
    while (MenuLabel.size() > std::max(upper + 1, 1)) delete MenuLabel.takeLast();
}

void BmbtWindow::Draw_MenuLabels(const QStringList& MenuText) {
    const QRectF area = lcdRect();
    for (int i = 0; i < MenuLabel.size(); ++i) {
        // Item bars 12 and up are the corner and cursor bars: a label of such an index has no bar of its own.
        if (i >= 12) break;
        const QRectF bar(MenuBar[i]->geometry());
        LcdText* label = MenuLabel[i];
        // The label's column and place follow from its bar, so a bar that was not placed for this
        // menu would misplace the label.
        lcd::place(label, lcd::menuLabel(area, bar));
        label->setBoxText(i < MenuText.size() ? MenuText[i] : QString());
        MenuBar[i]->setVisible(!label->boxText().isEmpty());
        label->show();
        label->raise();
    }
}

// An index without an item bar or a label leaves the cursor as it is. For an item with an empty
// text, such as index 4 of the main menu, the frame is moved but stays hidden.
void BmbtWindow::PositionMenuCursor(int Index) {
    if (MenuBar.size() < 20 || Index < 0 || Index >= 12 || Index >= MenuLabel.size()) return;
    const QRectF bar(MenuBar[Index]->geometry());
    LcdText* label = MenuLabel[Index];
    const std::array<QRectF, 4> cursor = lcd::cursorBars(lcdRect(), bar, QRectF(label->geometry()));
    for (int i = 0; i < 4; ++i) {
        ShapeWidget* c = MenuBar[16 + i];
        c->setFillColor(QColor::fromRgb(lcd::kCursorColour));
        c->hide();
        lcd::place(c, cursor[i]);
    }
    if (label->boxText().isEmpty()) return;
    for (int i = 16; i <= 19; ++i) {
        MenuBar[i]->show();
        MenuBar[i]->raise();
    }
}

}  // namespace qm
