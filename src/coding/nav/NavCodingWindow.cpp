/*
 * Builds the navigation coding window, decides which of its controls can be edited, and carries
 * values between the controls, the stored settings and NavCodingFields. The constructor creates
 * the controls, fills the lists and then loads the settings, in that order, because a stored
 * position is checked against the length of its list. Editing is governed first by the nav type
 * and, once a GT is known, by its coding index, which overrides the type. codingFields takes the
 * controls' values out for coding and showCodingFields puts a block's values back. On unloading,
 * the values in the window go to the settings that the next window starts from.
 */
#include "coding/nav/NavCodingWindow.h"

#include "frame/core/ByteText.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "frame/widgets/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qm {

namespace {
constexpr int kWidthTwips = 11175;
constexpr int kHeightTwips = 8535;
const QString kSection = QStringLiteral("Settings");
// Thirteen blanks fit the fourteen characters of a number and pass the field check, which allows
// blanks, so a window with nothing stored still holds numbers that can be coded. paddedNumber
// appends the one blank that is missing.
const QString kNumberDefault = QString(13, u' ');

// Device and user text is never read as rich text.
QLabel* note(QWidget* parent, const char* name) {
    QLabel* l = namedLabel(parent, name, "");
    // Wrapped and aligned to the top, so a longer translation grows downwards inside the given
    // area instead of being cut at the right edge.
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QFrame* separator(QWidget* parent, const char* name) {
    QFrame* f = makeNamed<QFrame>(parent, name);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// Gives a check box as the 0 or 1 that SaveNavSettings stores; LoadNavSettings turns the number
// back into a tick with isOn.
int state(const QCheckBox* c) { return c->isChecked() ? 1 : 0; }

// The stored positions reach no further than the lists can.
static_assert(keys::navSeries.maximum == nav::kNibbleValues - 1 && keys::navModel.maximum == nav::kNibbleValues - 1);
// Positions count from 0, so five widescreen entries allow a stored maximum of 4. Changing one
// side alone stops the build here.
static_assert(keys::navWidescreen.maximum == nav::kWidescreenCodeCount - 1);
// All three language settings are held to the same limit because fillLists gives each language
// list the same kMaxLanguagePosition + 1 entries. The gender settings below follow the same
// pattern.
static_assert(keys::navLanguage[0].maximum == nav::kMaxLanguagePosition &&
              keys::navLanguage[1].maximum == nav::kMaxLanguagePosition &&
              keys::navLanguage[2].maximum == nav::kMaxLanguagePosition);
static_assert(keys::navGender[0].maximum == nav::kMaxGenderPosition &&
              keys::navGender[1].maximum == nav::kMaxGenderPosition &&
              keys::navGender[2].maximum == nav::kMaxGenderPosition);
}  // namespace

// The window keeps a reference to link, so the link has to outlive it. The steps depend on each
// other: the font is applied once the controls exist, and fillLists must precede LoadNavSettings,
// because with empty lists every stored position would count as out of range and select nothing.
NavCodingWindow::NavCodingWindow(QWidget* owner, BusRequester& link)
    : OneInstanceWindow(owner, kFixedDialogFlags),
      link_(link) {
    buildControls();
    setFixedSize(twipsToPixels(kWidthTwips, kHeightTwips));
    ApplyAppFont(this);
    Txt_ID->clear();
    fillLists();
    // The output mode is not among the stored settings, so each new window starts on the second
    // choice, Colour.
    Opt_Output[1]->setChecked(true);
    LoadNavSettings(kSection);
}

// Creates each control under its parent, with positions in twips measured from that parent, so
// moving a group box takes its contents along. The English captions set here stand until
// loadLngResource replaces those that have a text id. The signals are connected at the end, when
// all the controls exist.
void NavCodingWindow::buildControls() {
    // Navigation coding.
    Frame2 = makeNamed<QGroupBox>(this, "Frame2");
    Frame2->setTitle(QStringLiteral("Navigation Coding"));
    placeInTwips(Frame2, 120, 60, 6720, 7860);
    constexpr int labelLeft = 120;
    constexpr int labelWidth = 2100;
    constexpr int fieldLeft = 2280;
    constexpr int checkLeft = 2400;  // right of the longest check-box caption
    constexpr int rowHeight = 315;

    Label16 = namedLabel(Frame2, "Label16", "Identification:");
    placeInTwips(Label16, labelLeft, 300, labelWidth, rowHeight);
    Txt_ID = shownIdentity(Frame2, "Txt_ID");
    // Two lines where the text needs them, up to the frame's edge and down to the nav type's row.
    placeInTwips(Txt_ID, fieldLeft, 270, 4320, 390);

    Label6 = namedLabel(Frame2, "Label6", "Nav type:");
    placeInTwips(Label6, labelLeft, 680, labelWidth, rowHeight);
    Cbo_NavType = makeNamed<QComboBox>(Frame2, "Cbo_NavType");
    // As wide as its longest type; its note stands beside the region below it.
    placeInTwips(Cbo_NavType, fieldLeft, 660, 3400, rowHeight);
    Label15 = note(Frame2, "Label15");
    placeInTwips(Label15, 4800, 1060, 1700, rowHeight);

    Label13 = namedLabel(Frame2, "Label13", "Region:");
    placeInTwips(Label13, labelLeft, 1060, labelWidth, rowHeight);
    Cbo_Region = makeNamed<QComboBox>(Frame2, "Cbo_Region");
    placeInTwips(Cbo_Region, fieldLeft, 1040, 2400, rowHeight);

    Label14 = namedLabel(Frame2, "Label14", "Telematics settings");
    placeInTwips(Label14, labelLeft, 1500, 2000, rowHeight);
    Line2 = separator(Frame2, "Line2");
    // The left end is a first placement that placeSeparator later fits to the heading. The right
    // end, 2130 + 4470 = 6600, is kept; Line1 ends at 1700 + 4900 = 6600 as well, so both rules
    // stay flush on the right.
    placeInTwips(Line2, 2130, 1650, 4470, 30);

    lbl_ChassisNbr = namedLabel(Frame2, "lbl_ChassisNbr", "VIN:");
    placeInTwips(lbl_ChassisNbr, labelLeft, 1880, labelWidth, rowHeight);
    Txt_ChassisNbr = makeNamed<QLineEdit>(Frame2, "Txt_ChassisNbr");
    // The limit binds setText as well as typing: Qt cuts a longer text, so a stored VIN cannot
    // exceed the seven characters the block has room for either.
    Txt_ChassisNbr->setMaxLength(nav::kVinLength);
    placeInTwips(Txt_ChassisNbr, fieldLeft, 1860, 1100, rowHeight);
    Cbo_Series = makeNamed<QComboBox>(Frame2, "Cbo_Series");
    placeInTwips(Cbo_Series, 3440, 1860, 1260, rowHeight);
    Cbo_Model = makeNamed<QComboBox>(Frame2, "Cbo_Model");
    placeInTwips(Cbo_Model, 4760, 1860, 1840, rowHeight);
    Label7 = note(Frame2, "Label7");
    placeInTwips(Label7, fieldLeft, 2200, 4200, rowHeight);

    lbl_BMWassist = namedLabel(Frame2, "lbl_BMWassist", "BMW Assist:");
    // Check-box rows use a wider label than the others: it runs up to the box, 2400 - 120 = 2280
    // twips against a labelWidth of 2100.
    placeInTwips(lbl_BMWassist, labelLeft, 2560, checkLeft - labelLeft, rowHeight);
    Chk_BMWassist = makeNamed<QCheckBox>(Frame2, "Chk_BMWassist");
    placeInTwips(Chk_BMWassist, checkLeft, 2540, 400, rowHeight);
    lbl_AutoEmCall = namedLabel(Frame2, "lbl_AutoEmCall", "Auto emergency call:");
    placeInTwips(lbl_AutoEmCall, labelLeft, 2900, checkLeft - labelLeft, rowHeight);
    Chk_AutoEmCall = makeNamed<QCheckBox>(Frame2, "Chk_AutoEmCall");
    placeInTwips(Chk_AutoEmCall, checkLeft, 2880, 400, rowHeight);

    lbl_Default_SMSC_Address = namedLabel(Frame2, "lbl_Default_SMSC_Address", "SMSC Centre:");
    placeInTwips(lbl_Default_SMSC_Address, labelLeft, 3260, labelWidth, rowHeight);
    Txt_Default_SMSC_Address = makeNamed<QLineEdit>(Frame2, "Txt_Default_SMSC_Address");
    placeInTwips(Txt_Default_SMSC_Address, fieldLeft, 3240, 1900, rowHeight);
    lbl_Def_Destination_Address = namedLabel(Frame2, "lbl_Def_Destination_Address", "SMS number:");
    placeInTwips(lbl_Def_Destination_Address, labelLeft, 3620, labelWidth, rowHeight);
    Txt_Def_Destination_Address = makeNamed<QLineEdit>(Frame2, "Txt_Def_Destination_Address");
    placeInTwips(Txt_Def_Destination_Address, fieldLeft, 3600, 1900, rowHeight);
    lbl_Hotline = namedLabel(Frame2, "lbl_Hotline", "Hotline:");
    placeInTwips(lbl_Hotline, labelLeft, 3980, labelWidth, rowHeight);
    Txt_Hotline = makeNamed<QLineEdit>(Frame2, "Txt_Hotline");
    placeInTwips(Txt_Hotline, fieldLeft, 3960, 1900, rowHeight);
    // Fourteen characters is the full length of a number in the coding memory, so text from the GT
    // fits whole and nothing typed here is cut when it is padded for writing.
    for (QLineEdit* number : {Txt_Default_SMSC_Address, Txt_Def_Destination_Address, Txt_Hotline})
        number->setMaxLength(nav::kNumberLength);
    Label4 = note(Frame2, "Label4");
    placeInTwips(Label4, 4260, 3240, 2250, 1100);

    Label3 = namedLabel(Frame2, "Label3", "Other settings");
    placeInTwips(Label3, labelLeft, 4420, 2000, rowHeight);
    Line1 = separator(Frame2, "Line1");
    placeInTwips(Line1, 1700, 4570, 4900, 30);

    Label2 = namedLabel(Frame2, "Label2", "Widescreen mode:");
    placeInTwips(Label2, labelLeft, 4800, labelWidth, rowHeight);
    Cbo_Widescreen = makeNamed<QComboBox>(Frame2, "Cbo_Widescreen");
    placeInTwips(Cbo_Widescreen, fieldLeft, 4780, 1900, rowHeight);
    lbl_ArrivalTime = namedLabel(Frame2, "lbl_ArrivalTime", "Show arrival time:");
    placeInTwips(lbl_ArrivalTime, labelLeft, 5180, checkLeft - labelLeft, rowHeight);
    Chk_ArrivalTime = makeNamed<QCheckBox>(Frame2, "Chk_ArrivalTime");
    placeInTwips(Chk_ArrivalTime, checkLeft, 5160, 400, rowHeight);
    Label1 = note(Frame2, "Label1");
    placeInTwips(Label1, 2880, 5180, 3600, rowHeight);
    lbl_FleetMode = namedLabel(Frame2, "lbl_FleetMode", "Fleet mode (EjectLock):");
    placeInTwips(lbl_FleetMode, labelLeft, 5540, checkLeft - labelLeft, rowHeight);
    Chk_FleetMode = makeNamed<QCheckBox>(Frame2, "Chk_FleetMode");
    placeInTwips(Chk_FleetMode, checkLeft, 5520, 400, rowHeight);
    lbl_PositionDisplayOff = namedLabel(Frame2, "lbl_PositionDisplayOff", "Disable position display:");
    placeInTwips(lbl_PositionDisplayOff, labelLeft, 5900, checkLeft - labelLeft, rowHeight);
    Chk_PositionDisplayOff = makeNamed<QCheckBox>(Frame2, "Chk_PositionDisplayOff");
    placeInTwips(Chk_PositionDisplayOff, checkLeft, 5880, 400, rowHeight);

    Cmd_ReadSysParam = namedButton(Frame2, "Cmd_ReadSysParam", "Read System Parameters");
    placeInTwips(Cmd_ReadSysParam, 120, 6660, 2700, 420);
    Cmd_QueryVIN = namedButton(Frame2, "Cmd_QueryVIN", "Query VIN");
    placeInTwips(Cmd_QueryVIN, 2900, 6660, 1500, 420);
    Cmd_ReadNav = namedButton(Frame2, "Cmd_ReadNav", "Read Nav");
    placeInTwips(Cmd_ReadNav, 3780, 7200, 1300, 420);
    Cmd_CodeNav = namedButton(Frame2, "Cmd_CodeNav", "Code Nav");
    placeInTwips(Cmd_CodeNav, 5160, 7200, 1300, 420);
    Cmd_ResetAdaptiveValues = namedButton(Frame2, "Cmd_ResetAdaptiveValues", "Reset Adaptive Values");
    placeInTwips(Cmd_ResetAdaptiveValues, 120, 7200, 2700, 420);
    // An explicit hide holds when the parent window is shown, so the button stays out of sight
    // until something calls show on it. Its click is connected below all the same.
    Cmd_ResetAdaptiveValues->hide();
    Cmd_Diagnostics = namedButton(Frame2, "Cmd_Diagnostics", "Diagnostics");
    placeInTwips(Cmd_Diagnostics, 4500, 6660, 1500, 420);
    Cmd_Diagnostics->hide();

    // Language coding.
    Frame1 = makeNamed<QGroupBox>(this, "Frame1");
    Frame1->setTitle(QStringLiteral("Language Coding"));
    placeInTwips(Frame1, 6960, 60, 4080, 4200);
    const char* langLabels[] = {"Lbl_Lang1", "Lbl_Lang2", "Lbl_Lang3"};
    const char* langLists[] = {"Cbo_Lang1", "Cbo_Lang2", "Cbo_Lang3"};
    const char* genderLists[] = {"Cbo_Gndr1", "Cbo_Gndr2", "Cbo_Gndr3"};
    for (int i = 0; i < 3; ++i) {
        // The rows start at 300, 680 and 1060 twips. The third ends at 1060 + 315 = 1375, which
        // leaves room above the note at 1500; a fourth row or a larger step would run into it.
        const int top = 300 + i * 380;
        Lbl_Lang[i] = namedLabel(Frame1, langLabels[i], "");
        Lbl_Lang[i]->setText(QStringLiteral("Language %1:").arg(i + 1));
        placeInTwips(Lbl_Lang[i], 120, top + 20, 1150, rowHeight);
        Cbo_Lang[i] = makeNamed<QComboBox>(Frame1, langLists[i]);
        placeInTwips(Cbo_Lang[i], 1300, top, 1560, rowHeight);
        Cbo_Gndr[i] = makeNamed<QComboBox>(Frame1, genderLists[i]);
        placeInTwips(Cbo_Gndr[i], 2920, top, 1040, rowHeight);
    }
    Label9 = note(Frame1, "Label9");
    placeInTwips(Label9, 120, 1500, 3840, 1980);
    Cmd_ReadLang = namedButton(Frame1, "Cmd_ReadLang", "Read Language");
    placeInTwips(Cmd_ReadLang, 780, 3620, 1560, 420);
    Cmd_CodeLang = namedButton(Frame1, "Cmd_CodeLang", "Code Language");
    placeInTwips(Cmd_CodeLang, 2400, 3620, 1560, 420);

    // Output mode and default coding.
    Frame3 = makeNamed<QGroupBox>(this, "Frame3");
    Frame3->setTitle(QStringLiteral("Output Mode and Default Coding"));
    placeInTwips(Frame3, 6960, 4320, 4080, 3000);
    // Both radio buttons have Frame3 as parent, and Qt makes radio buttons of one parent
    // exclusive, so checking one clears the other without further code.
    Opt_Output[0] = makeNamed<QRadioButton>(Frame3, "Opt_Output(0)");
    Opt_Output[0]->setText(QStringLiteral("Mono"));
    placeInTwips(Opt_Output[0], 240, 300, 1500, rowHeight);
    Opt_Output[1] = makeNamed<QRadioButton>(Frame3, "Opt_Output(1)");
    Opt_Output[1]->setText(QStringLiteral("Colour"));
    placeInTwips(Opt_Output[1], 1900, 300, 1500, rowHeight);
    Label5 = note(Frame3, "Label5");
    placeInTwips(Label5, 120, 720, 3840, 900);
    Cmd_CheckScreenCoding = namedButton(Frame3, "Cmd_CheckScreenCoding", "Read Output Mode");
    placeInTwips(Cmd_CheckScreenCoding, 120, 1800, 1880, 420);
    Cmd_CodeOutputMode = namedButton(Frame3, "Cmd_CodeOutputMode", "Code Output Mode");
    placeInTwips(Cmd_CodeOutputMode, 2080, 1800, 1880, 420);
    Cmd_Reset = namedButton(Frame3, "Cmd_Reset", "Code Defaults");
    placeInTwips(Cmd_Reset, 2080, 2380, 1880, 420);

    Cmd_Close = namedButton(this, "Cmd_Close", "Close");
    placeInTwips(Cmd_Close, 9720, 7500, 1320, 420);

    // activated fires when the user picks an entry, not when code calls setCurrentIndex. Code that
    // changes the type therefore has to call Cbo_NavType_Click itself, as setNavType and
    // LoadNavSettings do.
    connect(Cbo_NavType, &QComboBox::activated, this, [this] { Cbo_NavType_Click(); });
    connect(Cmd_ReadNav, &QPushButton::clicked, this, [this] { Cmd_ReadNav_Click(); });
    connect(Cmd_CodeNav, &QPushButton::clicked, this, [this] { Cmd_CodeNav_Click(); });
    connect(Cmd_Close, &QPushButton::clicked, this, [this] { Cmd_Close_Click(); });
    connect(Cmd_ReadLang, &QPushButton::clicked, this, [this] { Cmd_ReadLang_Click(); });
    connect(Cmd_CodeLang, &QPushButton::clicked, this, [this] { Cmd_CodeLang_Click(); });
    connect(Cmd_CheckScreenCoding, &QPushButton::clicked, this, [this] { Cmd_CheckScreenCoding_Click(); });
    connect(Cmd_CodeOutputMode, &QPushButton::clicked, this, [this] { Cmd_CodeOutputMode_Click(); });
    connect(Cmd_Reset, &QPushButton::clicked, this, [this] { Cmd_Reset_Click(); });
    connect(Cmd_ReadSysParam, &QPushButton::clicked, this, [this] { Cmd_ReadSysParam_Click(); });
    connect(Cmd_QueryVIN, &QPushButton::clicked, this, [this] { Cmd_QueryVIN_Click(); });
    connect(Cmd_ResetAdaptiveValues, &QPushButton::clicked, this, [this] { Cmd_ResetAdaptiveValues_Click(); });
}

// Each list comes from one text whose entries are separated by "!". The order of the entries
// matters: region, series and model are coded by their list position, so a translation that moves
// or drops an entry changes what a selection writes. The texts are loaded without naming a
// language, and nothing here clears a list, so a second call would append the entries again.
void NavCodingWindow::fillLists() {
    // A list offers only what its byte or nibble can hold; entries beyond are left out.
    const auto fill = [](QComboBox* list, int textId, int mostEntries) {
        // mid cuts the surplus and accepts a text with fewer entries, which gives a shorter list;
        // the select step in LoadNavSettings and the counts in codingFields allow for that.
        for (const QString& entry : LoadResString(textId).split(u'!').mid(0, mostEntries))
            list->addItem(trimBlanks(entry));
    };
    fill(Cbo_NavType, 1440, 3);
    // The region fills a whole byte, hence positions 0 to 255. Series and model below have one
    // nibble each, positions 0 to 15.
    fill(Cbo_Region, 1441, 256);
    fill(Cbo_Series, 1442, nav::kNibbleValues);
    fill(Cbo_Model, 1443, nav::kNibbleValues);
    // Five entries because the block knows five codes: positions 0 to 4 are written as 0, 1, 2, 4
    // and 8.
    fill(Cbo_Widescreen, 1444, nav::kWidescreenCodeCount);
    // The constant is the highest position, counted from 0, so the number of entries is one more.
    for (QComboBox* list : Cbo_Lang) fill(list, 1445, nav::kMaxLanguagePosition + 1);
    for (QComboBox* list : Cbo_Gndr) fill(list, 1446, nav::kMaxGenderPosition + 1);
}

// Changes the type from code and then applies its rules by hand, since setCurrentIndex does not
// raise the signal the handler is connected to.
void NavCodingWindow::setNavType(int position) {
    Cbo_NavType->setCurrentIndex(position);
    Cbo_NavType_Click();
}

// Applies the rules of the chosen type. Type 0 switches off the widescreen list, the output mode
// controls and everything tied to full; type 1 brings back the widescreen list and output mode;
// type 2 enables all of them. VIN, series, model and emergency call are not touched, because they
// depend on the coding index alone. The values in the controls are left as they are.
void NavCodingWindow::Cbo_NavType_Click() {
    const int type = Cbo_NavType->currentIndex();
    // Without a selection currentIndex is -1, and the controls then keep the state they had.
    if (type >= 0 && type <= 2) {
        // What the user may edit; a value the GT's coding holds stays as it is, and is written back as it is.
        Cbo_Widescreen->setEnabled(type >= 1);
        const bool full = type == 2;
        for (QCheckBox* box : {Chk_ArrivalTime, Chk_FleetMode, Chk_PositionDisplayOff}) box->setEnabled(full);
        for (QLabel* l : {lbl_ArrivalTime, lbl_FleetMode, lbl_PositionDisplayOff}) l->setEnabled(full);
        for (QWidget* w : std::initializer_list<QWidget*>{Cbo_Lang[2], Cbo_Gndr[2], Lbl_Lang[2]}) w->setEnabled(full);
        // For the numbers this is a first answer: showGtKind overrides the boxes and their labels
        // when the GT itself has been identified.
        for (QWidget* w : std::initializer_list<QWidget*>{Txt_Default_SMSC_Address, Txt_Def_Destination_Address,
                                                          Txt_Hotline, lbl_Default_SMSC_Address,
                                                          lbl_Def_Destination_Address, lbl_Hotline, Label4})
            w->setEnabled(full);
        applyOutputModeRule();
    }
    // Outside the range check, so both labels match their control even when no type is selected.
    // ownEnabled is asked because Qt's isEnabled is also false when just the surrounding frame is
    // disabled.
    Label1->setEnabled(ownEnabled(Chk_ArrivalTime));
    Label2->setEnabled(ownEnabled(Cbo_Widescreen));
}

// Kept apart from Cbo_NavType_Click so that jobEnded can restore this rule alone. Running the
// whole handler there would also reset the states that applyCiStates took from the coding index.
void NavCodingWindow::applyOutputModeRule() {
    const int type = Cbo_NavType->currentIndex();
    if (type < 0 || type > 2) return;
    for (QWidget* w : std::initializer_list<QWidget*>{Cmd_CheckScreenCoding, Cmd_CodeOutputMode, Cmd_Reset,
                                                      Opt_Output[0], Opt_Output[1], Label5})
        w->setEnabled(type >= 1);
}

// The frames stand for the fields inside them, since a disabled parent disables its children in
// Qt. Cmd_Close sits on the window itself and not in a frame, so it needs its own entry.
QList<QWidget*> NavCodingWindow::jobControls() {
    return {Frame1, Frame2, Frame3, Cmd_CodeLang, Cmd_CodeNav, Cmd_ReadLang, Cmd_ReadNav, Cmd_Reset, Cmd_QueryVIN,
            Cmd_ReadSysParam, Cmd_CheckScreenCoding, Cmd_CodeOutputMode, Cmd_ResetAdaptiveValues, Cmd_Close};
}

// Three of the job controls, Cmd_Reset, Cmd_CheckScreenCoding and Cmd_CodeOutputMode, also depend
// on the nav type. The rule is applied again here so that a job's end does not leave them enabled
// for type 0.
void NavCodingWindow::jobEnded() { applyOutputModeRule(); }

// Goes from the general to the particular, and each step overrides the one before: the type's
// rules, then the coding index, then whether this GT has the telematics numbers. With navType 2
// and numbers false, the first step enables the three number boxes and the loop disables them
// again. In another order the type would undo the GT's own answer.
void NavCodingWindow::showGtKind(int navType, int ci, bool numbers) {
    setNavType(navType);
    applyCiStates(ci);
    QLineEdit* boxes[] = {Txt_Default_SMSC_Address, Txt_Def_Destination_Address, Txt_Hotline};
    QLabel* labels[] = {lbl_Default_SMSC_Address, lbl_Def_Destination_Address, lbl_Hotline};
    for (int i = 0; i < 3; ++i) {
        boxes[i]->setEnabled(numbers);
        labels[i]->setEnabled(numbers);
    }
}

// Enables the fields that a GT of this coding index holds, whatever the nav type said before.
// Calling setNavType afterwards would overwrite part of this, so the type has to be set first.
void NavCodingWindow::applyCiStates(int ci) {
    const nav::NavCiStates on = nav::navStatesForCi(ci);
    for (QWidget* w : std::initializer_list<QWidget*>{Txt_ChassisNbr, lbl_ChassisNbr, Cbo_Series, Cbo_Model})
        w->setEnabled(on.vin);
    Chk_AutoEmCall->setEnabled(on.emergencyCall);
    Chk_ArrivalTime->setEnabled(on.arrivalTime);
    Chk_PositionDisplayOff->setEnabled(on.positionAndFleet);
    Chk_FleetMode->setEnabled(on.positionAndFleet);
    Cbo_Widescreen->setEnabled(on.widescreen);
    // The labels read the state of their controls, so they come after the lines that set it. The
    // box of BMW Assist is not changed here; its label just mirrors it.
    lbl_BMWassist->setEnabled(ownEnabled(Chk_BMWassist));
    lbl_AutoEmCall->setEnabled(ownEnabled(Chk_AutoEmCall));
    lbl_ArrivalTime->setEnabled(ownEnabled(Chk_ArrivalTime));
    lbl_PositionDisplayOff->setEnabled(ownEnabled(Chk_PositionDisplayOff));
    lbl_FleetMode->setEnabled(ownEnabled(Chk_FleetMode));
    Label1->setEnabled(ownEnabled(Chk_ArrivalTime));
    Label2->setEnabled(ownEnabled(Cbo_Widescreen));
}

// Puts the stored values into the controls. Editing is then governed by the nav type alone, as no
// coding index is known at this point.
void NavCodingWindow::LoadNavSettings(const QString& section) {
    Q_UNUSED(section);  // the store has the one section
    // A position past a list (a language file with a shorter list) selects nothing.
    const auto select = [](QComboBox* list, const keys::NumberSetting& setting) {
        // The position is tested as qint64 before it is narrowed to int, so a huge stored number
        // cannot wrap into a valid one. A stored 12 for a list of ten entries gives -1, no
        // selection, instead of a wrong entry.
        const qint64 pos = setting.read();
        list->setCurrentIndex(pos >= 0 && pos < list->count() ? int(pos) : -1);
    };
    select(Cbo_Region, keys::navRegion);
    select(Cbo_NavType, keys::navType);
    // Needed because select changes the list without raising activated; without this call the
    // controls would not match the loaded type.
    Cbo_NavType_Click();
    // The fallback has seven characters from A-Z and 0-9, so it passes the VIN check when nothing
    // is stored yet.
    Txt_ChassisNbr->setText(GetSetting(QStringLiteral("navVIN"), QStringLiteral("AA12345")));
    select(Cbo_Series, keys::navSeries);
    select(Cbo_Model, keys::navModel);
    Chk_BMWassist->setChecked(keys::navBMWAssist.isOn());
    Chk_AutoEmCall->setChecked(keys::navAutoEmergencyCall.isOn());
    select(Cbo_Widescreen, keys::navWidescreen);
    Chk_ArrivalTime->setChecked(keys::navArrivalTime.isOn());
    Txt_Default_SMSC_Address->setText(GetSetting(QStringLiteral("navSMSCcentre"), kNumberDefault));
    Txt_Def_Destination_Address->setText(GetSetting(QStringLiteral("navSMSnumber"), kNumberDefault));
    Txt_Hotline->setText(GetSetting(QStringLiteral("navCustService"), kNumberDefault));
    for (int i = 0; i < 3; ++i) select(Cbo_Lang[i], keys::navLanguage[i]);
    for (int i = 0; i < 3; ++i) select(Cbo_Gndr[i], keys::navGender[i]);
}

// Counterpart of LoadNavSettings: a field added to one belongs in the other. Disabled controls are
// stored too, and a list without a selection is stored as -1.
void NavCodingWindow::SaveNavSettings(const QString& section) {
    Q_UNUSED(section);
    // Numbers take their key from the same setting object that loading reads. The four texts have
    // their keys spelled out in both methods, so a renamed key must be changed in both or the
    // stored text is no longer found.
    const auto save = [](const keys::NumberSetting& setting, qint64 value) { SaveSetting(setting.key(), value); };
    save(keys::navType, Cbo_NavType->currentIndex());
    save(keys::navRegion, Cbo_Region->currentIndex());
    SaveSetting(QStringLiteral("navVIN"), Txt_ChassisNbr->text());
    save(keys::navSeries, Cbo_Series->currentIndex());
    save(keys::navModel, Cbo_Model->currentIndex());
    save(keys::navBMWAssist, state(Chk_BMWassist));
    save(keys::navAutoEmergencyCall, state(Chk_AutoEmCall));
    SaveSetting(QStringLiteral("navSMSCcentre"), Txt_Default_SMSC_Address->text());
    SaveSetting(QStringLiteral("navSMSnumber"), Txt_Def_Destination_Address->text());
    SaveSetting(QStringLiteral("navCustService"), Txt_Hotline->text());
    save(keys::navWidescreen, Cbo_Widescreen->currentIndex());
    save(keys::navArrivalTime, state(Chk_ArrivalTime));
    save(keys::navLanguage[0], Cbo_Lang[0]->currentIndex());
    save(keys::navLanguage[1], Cbo_Lang[1]->currentIndex());
    save(keys::navLanguage[2], Cbo_Lang[2]->currentIndex());
    save(keys::navGender[0], Cbo_Gndr[0]->currentIndex());
    save(keys::navGender[1], Cbo_Gndr[1]->currentIndex());
    save(keys::navGender[2], Cbo_Gndr[2]->currentIndex());
}

// Takes a plain copy of the controls, so the coding functions can work without the window. Nothing
// is checked or filtered here: a list without a selection passes on -1, and disabled fields are
// included. firstUncodableField judges the values, and the coding index decides which of them are
// written.
nav::NavCodingFields NavCodingWindow::codingFields() const {
    nav::NavCodingFields f;
    f.region = Cbo_Region->currentIndex();
    f.vin = Txt_ChassisNbr->text();
    f.series = Cbo_Series->currentIndex();
    f.model = Cbo_Model->currentIndex();
    f.assist = Chk_BMWassist->isChecked();
    f.emergencyCall = Chk_AutoEmCall->isChecked();
    f.arrivalTime = Chk_ArrivalTime->isChecked();
    f.positionDisplayOff = Chk_PositionDisplayOff->isChecked();
    f.fleetMode = Chk_FleetMode->isChecked();
    f.widescreen = Cbo_Widescreen->currentIndex();
    f.smscCentre = Txt_Default_SMSC_Address->text();
    f.smsNumber = Txt_Def_Destination_Address->text();
    f.hotline = Txt_Hotline->text();
    // The real list lengths go along because a language text may hold fewer entries than the byte
    // or nibble allows; a position is checked against the list as it was filled.
    f.regionCount = Cbo_Region->count();
    f.seriesCount = Cbo_Series->count();
    f.modelCount = Cbo_Model->count();
    f.widescreenCount = Cbo_Widescreen->count();
    return f;
}

// Shows the fields of a block read from a GT with coding index ci. The three numbers lie outside
// the block and are not set here, nor is the nav type. A field of -1 clears the selection of its
// list, which is how a value the list cannot show appears.
void NavCodingWindow::showCodingFields(const nav::NavCodingFields& f, int ci) {
    Cbo_Region->setCurrentIndex(f.region);
    Txt_ChassisNbr->setText(f.vin);
    Cbo_Series->setCurrentIndex(f.series);
    Cbo_Model->setCurrentIndex(f.model);
    Chk_BMWassist->setChecked(f.assist);
    Chk_AutoEmCall->setChecked(f.emergencyCall);
    Chk_ArrivalTime->setChecked(f.arrivalTime);
    Chk_PositionDisplayOff->setChecked(f.positionDisplayOff);
    Chk_FleetMode->setChecked(f.fleetMode);
    Cbo_Widescreen->setCurrentIndex(f.widescreen);
    applyCiStates(ci);
}

void NavCodingWindow::Cmd_Close_Click() { close(); }

// Stores whatever the window holds at that moment, values shown from a GT included, so the next
// window opens with them.
void NavCodingWindow::unloading() { SaveNavSettings(kSection); }

}  // namespace qm
