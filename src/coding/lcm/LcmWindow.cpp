/*
 * Builds the light-module window, fills in its texts and lists, and switches its four tabs. The
 * controls of all tabs lie in one frame and are shown or hidden by tab; those with a coding value
 * are also entered in controls_ under a key. User input marks a control in touched_, and panel()
 * joins both maps into the snapshot that Read fills and Code writes from. Values set by the
 * program must not mark anything, which is why the connections use signals that only user input
 * sends. The controls have to exist before the texts are loaded or a tab is selected.
 */
#include "coding/lcm/LcmWindow.h"

#include "frame/core/Rounding.h"
#include "frame/core/ByteText.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/widgets/ControlStateOf.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "frame/widgets/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>
#include <utility>

namespace qm {

namespace {
// Positions and sizes are in twips and become pixels only in twipsToPixels and placeInTwips. Row i
// of the lamp grid starts at kRowsTop + i * kRowHeight, so row 12 lies at 2160 + 3600 = 5760.
constexpr int kWidthTwips = 8805;
constexpr int kHeightTwips = 9300;
constexpr int kRowHeight = 300;
constexpr int kRowsTop = 2160;
constexpr int kNameLeft = 120;
constexpr int kNameWidth = 3000;
constexpr int kColdLeft = 3240;
constexpr int kWarmLeft = 3840;
constexpr int kCcLeft = 4440;
constexpr int kBoxWidth = 300;
constexpr int kHeadingWidth = 600;  // a column's heading, centred over its boxes
constexpr int kNoteLeft = 4860;
constexpr int kNoteWidth = 3660;
constexpr int kDrlLeft = 240;
constexpr int kDrlWidth = 7800;
constexpr int kDrlStep = 360;
// Taken from the stored setting, so the input clamp and the value saved in unloading share one
// upper limit.
constexpr int kMaxPercent = int(keys::LcmDrlHighbeamDimmingValue.maximum);
// The largest number one byte holds; Code writes the time with the mask 0xFF.
constexpr int kMaxTime = 255;

// Gives a row's object name in array form: "txt_lamp" and 3 become "txt_lamp(3)".
QString indexed(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

// Read-only texts are labels; what they show is never read as rich text.
QLabel* label(QWidget* parent, const QString& name) {
    QLabel* l = makeNamed<QLabel>(parent, name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QCheckBox* checkBox(QWidget* parent, const QString& name) { return makeNamed<QCheckBox>(parent, name); }

// A partly checked state turns tristate on, so it is turned off here as well; otherwise later
// clicks would still pass through the grey state.
void uncheck(QCheckBox* c) {
    c->setTristate(false);
    c->setCheckState(Qt::Unchecked);
}

}  // namespace

LcmWindow::LcmWindow(QWidget* owner, BusRequester& link)
    : OneInstanceWindow(owner, kFixedDialogFlags),
      link_(link) {
    // Comes first because everything after it uses the controls created there.
    buildControls();
    setFixedSize(twipsToPixels(kWidthTwips, kHeightTwips));
    ApplyAppFont(this);
    txt_LCMtype->clear();
    txt_CCtip->hide();
    // Setting the text by program sends textChanged but not textEdited, so the stored percentage
    // is clamped yet does not count as a change by the user.
    Txt_FLdimmingValue->setText(QString::number(keys::LcmDrlHighbeamDimmingValue.read()));
    Cmd_Code->setEnabled(false);
    Cmd_Read->setEnabled(true);
    // LastLcmTab counts from 1 and the tab bar from 0: a stored 3 selects index 2. A stored 0
    // would give -1, and the bound turns that into the first tab.
    TabStrip1->setCurrentIndex(qBound(0, lcm::LastLcmTab - 1, TabStrip1->count() - 1));
    // Called directly because the tab bar sends no currentChanged when the index stays the same,
    // as it does when the first tab is selected again.
    TabStrip1_Click();
    disableAllControls();
}

// Creates and places the controls tab by tab, enters those with a coding value in controls_, and
// connects the signals at the end. The loop that connects them walks controls_, so a new check box
// or list must be entered before that loop, or its changes never reach Code.
void LcmWindow::buildControls() {
    Frame1 = makeNamed<QGroupBox>(this, QStringLiteral("Frame1"));
    placeInTwips(Frame1, 60, 0, 8640, 8400);
    Label2 = label(Frame1, QStringLiteral("Label2"));
    placeInTwips(Label2, 120, 300, 1300, kRowHeight);
    Txt_ID = shownText(Frame1, "Txt_ID");
    placeInTwips(Txt_ID, 1440, 240, 5200, 600);
    Lbl_LCM_Type = label(Frame1, QStringLiteral("Lbl_LCM_Type"));
    placeInTwips(Lbl_LCM_Type, 120, 960, 1300, kRowHeight);
    txt_LCMtype = shownLine(Frame1, "txt_LCMtype");
    placeInTwips(txt_LCMtype, 1440, 930, 5200, kRowHeight);
    Cmd_Read = makeNamed<QPushButton>(Frame1, QStringLiteral("Cmd_Read"));
    placeInTwips(Cmd_Read, 6840, 240, 1560, 420);
    Cmd_Code = makeNamed<QPushButton>(Frame1, QStringLiteral("Cmd_Code"));
    placeInTwips(Cmd_Code, 6840, 780, 1560, 420);

    TabStrip1 = makeNamed<QTabBar>(Frame1, QStringLiteral("TabStrip1"));
    for (int i = 0; i < 4; ++i) TabStrip1->addTab(QString());
    placeInTwips(TabStrip1, 120, 1380, 8400, 380);

    // Lamp Monitoring tab.
    txt_ColdMon = label(Frame1, QStringLiteral("txt_ColdMon"));
    txt_WarmMon = label(Frame1, QStringLiteral("txt_WarmMon"));
    txt_CC = label(Frame1, QStringLiteral("txt_CC"));
    for (auto [heading, left] : {std::pair{txt_ColdMon, kColdLeft}, {txt_WarmMon, kWarmLeft}, {txt_CC, kCcLeft}}) {
        heading->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        // Shifts the wider heading left by half the difference: the cold column starts at 3240, so
        // its heading starts at 3240 - 150 = 3090 and both are centred on 3390.
        placeInTwips(heading, left + (kBoxWidth - kHeadingWidth) / 2, 1860, kHeadingWidth, kRowHeight);
    }
    for (int i = 0; i < lcm::kLampRows; ++i) {
        const int top = kRowsTop + i * kRowHeight;
        txt_lamp[i] = label(Frame1, indexed("txt_lamp", i));
        txt_lamp[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        placeInTwips(txt_lamp[i], kNameLeft, top, kNameWidth, kRowHeight);
        chk_Cold[i] = checkBox(Frame1, indexed("chk_Cold", i));
        placeInTwips(chk_Cold[i], kColdLeft, top, kBoxWidth, kRowHeight);
        chk_Warm[i] = checkBox(Frame1, indexed("chk_Warm", i));
        placeInTwips(chk_Warm[i], kWarmLeft, top, kBoxWidth, kRowHeight);
        chk_CC[i] = checkBox(Frame1, indexed("chk_CC", i));
        placeInTwips(chk_CC[i], kCcLeft, top, kBoxWidth, kRowHeight);
        txt_Note[i] = label(Frame1, indexed("txt_Note", i));
        placeInTwips(txt_Note[i], kNoteLeft, top, kNoteWidth, kRowHeight);
        // The row index is part of the key, so row i here must mean the same lamp as row i in the
        // family's map.
        controls_[lcm::key(lcm::ChkCold, i)] = chk_Cold[i];
        controls_[lcm::key(lcm::ChkWarm, i)] = chk_Warm[i];
        controls_[lcm::key(lcm::ChkCC, i)] = chk_CC[i];
    }
    txt_CCtip = label(Frame1, QStringLiteral("txt_CCtip"));
    txt_CCtip->setWordWrap(true);
    placeInTwips(txt_CCtip, kNameLeft, kRowsTop + lcm::kLampRows * kRowHeight + 60, 8300, 2 * kRowHeight);

    // DRL tab, one control below the other.
    int top = kRowsTop;
    // Each call places one box at top and moves top down by kDrlStep. Five boxes from 2160 leave
    // the dimming field at 3960, and the last box follows at 4320. The order of the calls is
    // therefore the order on the tab.
    const auto drlBox = [&](QCheckBox*& c, const char* name, lcm::LcmControl id) {
        c = checkBox(Frame1, QString::fromLatin1(name));
        placeInTwips(c, kDrlLeft, top, kDrlWidth, kRowHeight);
        controls_[lcm::key(id)] = c;
        top += kDrlStep;
    };
    drlBox(Chk_TAGFAHRLICHT_ECE, "Chk_TAGFAHRLICHT_ECE", lcm::ChkTagfahrlichtEce);
    drlBox(Chk_TAGFAHRLICHT_DAN, "Chk_TAGFAHRLICHT_DAN", lcm::ChkTagfahrlichtDan);
    drlBox(Chk_AL_ALS_DRL, "Chk_AL_ALS_DRL", lcm::ChkAlAlsDrl);
    drlBox(Chk_DRL_Blinkers, "Chk_DRL_Blinkers", lcm::ChkDrlBlinkers);
    drlBox(Chk_GED_FL_ALS_DRL, "Chk_GED_FL_ALS_DRL", lcm::ChkGedFlAlsDrl);
    Txt_FLdimmingValue = makeNamed<QLineEdit>(Frame1, QStringLiteral("Txt_FLdimmingValue"));
    // Two characters hold at most 99, and setText is cut to this length too. A setting maximum
    // above 99 would need a longer field, or the clamp's own text would be cut.
    Txt_FLdimmingValue->setMaxLength(2);
    placeInTwips(Txt_FLdimmingValue, kDrlLeft, top, 420, kRowHeight);
    controls_[lcm::key(lcm::TxtFlDimmingValue)] = Txt_FLdimmingValue;
    txt_DRL_HBbrightness = label(Frame1, QStringLiteral("txt_DRL_HBbrightness"));
    placeInTwips(txt_DRL_HBbrightness, kDrlLeft + 540, top, 6000, kRowHeight);
    cbo_DRL_FL_dimming = makeNamed<QComboBox>(Frame1, QStringLiteral("cbo_DRL_FL_dimming"));
    placeInTwips(cbo_DRL_FL_dimming, kDrlLeft, top, 1500, kRowHeight);
    controls_[lcm::key(lcm::CboDrlFlDimming)] = cbo_DRL_FL_dimming;
    txt_DRL_FL_dimming = label(Frame1, QStringLiteral("txt_DRL_FL_dimming"));
    placeInTwips(txt_DRL_FL_dimming, kDrlLeft + 1620, top + 60, 6000, kRowHeight);
    top += kDrlStep;
    drlBox(Chk_DRL_ABSCHALTUNG, "Chk_DRL_ABSCHALTUNG", lcm::ChkDrlAbschaltung);

    // Follow Me Home tab.
    txt_FMHtime = label(Frame1, QStringLiteral("txt_FMHtime"));
    placeInTwips(txt_FMHtime, kNameLeft, kRowsTop, kNameWidth, kRowHeight);
    cbo_FMHtime = makeNamed<QComboBox>(Frame1, QStringLiteral("cbo_FMHtime"));
    cbo_FMHtime->setEditable(true);
    // Without this, pressing Enter would add the typed time to the list as a new item.
    cbo_FMHtime->setInsertPolicy(QComboBox::NoInsert);
    placeInTwips(cbo_FMHtime, kColdLeft, kRowsTop - 60, 1500, kRowHeight + 60);
    controls_[lcm::key(lcm::CboFmhTime)] = cbo_FMHtime;
    for (int i = 0; i < lcm::kFmhRows; ++i) {
        // Leaves two row heights for the time field above: the first row lies at 2160 + 600 =
        // 2760.
        const int rowTop = kRowsTop + 2 * kRowHeight + i * kRowHeight;
        txt_FMH[i] = label(Frame1, indexed("txt_FMH", i));
        txt_FMH[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        placeInTwips(txt_FMH[i], kNameLeft, rowTop, kNameWidth, kRowHeight);
        chk_FMH[i] = checkBox(Frame1, indexed("chk_FMH", i));
        placeInTwips(chk_FMH[i], kColdLeft, rowTop, kBoxWidth, kRowHeight);
        controls_[lcm::key(lcm::ChkFMH, i)] = chk_FMH[i];
        txt_FMH[i]->hide();
        chk_FMH[i]->hide();
        // These rows are greyed here because disableAllControls does not reach them;
        // DisplayLCMdata opens them.
        txt_FMH[i]->setEnabled(false);
        chk_FMH[i]->setEnabled(false);
    }

    // General tab.
    txt_WarnBlinker = label(Frame1, QStringLiteral("txt_WarnBlinker"));
    placeInTwips(txt_WarnBlinker, kNameLeft, kRowsTop, kNameWidth, kRowHeight);
    cbo_WarnBlinker = makeNamed<QComboBox>(Frame1, QStringLiteral("cbo_WarnBlinker"));
    placeInTwips(cbo_WarnBlinker, kColdLeft, kRowsTop - 60, 2400, kRowHeight + 60);
    controls_[lcm::key(lcm::CboWarnBlinker)] = cbo_WarnBlinker;
    Chk_FL_UND_NSW_NICHT_GLEICHZ = checkBox(Frame1, QStringLiteral("Chk_FL_UND_NSW_NICHT_GLEICHZ"));
    placeInTwips(Chk_FL_UND_NSW_NICHT_GLEICHZ, kDrlLeft, kRowsTop + kDrlStep + 60, kDrlWidth, kRowHeight);
    controls_[lcm::key(lcm::ChkFlUndNswNichtGleichz)] = Chk_FL_UND_NSW_NICHT_GLEICHZ;

    // Made last, so Tab reaches it after the tabs' controls.
    Cmd_Close = makeNamed<QPushButton>(this, QStringLiteral("Cmd_Close"));
    placeInTwips(Cmd_Close, 7380, 8520, 1320, 420);

    // What the user changes is what Code writes; a grey box (some of its bits set) takes two states once clicked.
    for (const auto& [key, w] : controls_) {
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            // clicked comes from the user's click and not from setCheckState, so showing a
            // module's values marks nothing. A click on a grey box has already made it checked
            // when this runs.
            connect(c, &QCheckBox::clicked, this, [this, c] {
                c->setTristate(false);
                markTouched(c);
            });
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            // activated is sent when the user picks an entry, even the one already shown, and not
            // when the program sets the index.
            connect(list, &QComboBox::activated, this, [this, list] { markTouched(list); });
        }
    }
    // Typing into the editable list sends no activated until Enter, so its line edit is watched as
    // well. The percentage field is neither a check box nor a list, so the loop above passes it
    // by.
    connect(cbo_FMHtime->lineEdit(), &QLineEdit::textEdited, this, [this] { markTouched(cbo_FMHtime); });
    connect(Txt_FLdimmingValue, &QLineEdit::textEdited, this, [this] { markTouched(Txt_FLdimmingValue); });

    // The input clamps.
    connect(Txt_FLdimmingValue, &QLineEdit::textChanged, this, [this](const QString& text) {
        // setText runs this handler a second time, but the text then equals the maximum and the
        // test fails, so it ends there.
        if (ValLeadingNumber(text) > kMaxPercent) Txt_FLdimmingValue->setText(QString::number(kMaxPercent));
    });
    connect(cbo_FMHtime, &QComboBox::editTextChanged, this, [this](const QString& text) {
        const double value = ValLeadingNumber(text);
        // A typed 300 becomes 255 and -5 becomes 0. Both replacements lie within the range, so the
        // repeated signal changes nothing more.
        if (value > kMaxTime) cbo_FMHtime->setEditText(QString::number(kMaxTime));
        else if (value < 0) cbo_FMHtime->setEditText(QStringLiteral("0"));
    });

    // Connected only now because adding the first tab already sends currentChanged, and
    // TabStrip1_Click uses controls of every tab, which did not exist yet at that point.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });
    connect(Cmd_Read, &QPushButton::clicked, this, [this] { Cmd_Read_Click(); });
    connect(Cmd_Code, &QPushButton::clicked, this, [this] { Cmd_Code_Click(); });
    connect(Cmd_Close, &QPushButton::clicked, this, [this] { Cmd_Close_Click(); });
}

void LcmWindow::loadLngResource(const QString& lng) {
    chain(u"loadLngResource", [&] {
        // Part 1 of a resource entry is the caption and part 2 its tool tip; lng is passed on so
        // the texts come from the requested language.
        const auto text = [&lng](int id, int part = 1) { return LoadResString(lng, id, part); };
        const auto button = [&](QPushButton* b, int id) {
            b->setText(text(id));
            b->setToolTip(text(id, 2));
        };
        const QString crLf = QStringLiteral("\r\n");
        setWindowTitle(captionFromMenu(text(150)));
        Frame1->setTitle(text(1300));
        button(Cmd_Read, 1301);
        button(Cmd_Code, 1302);
        Cmd_Close->setText(text(807));
        Label2->setText(text(1303) + u':');
        Txt_ID->clear();
        Txt_ID->setToolTip(text(1303, 2));
        Lbl_LCM_Type->setText(text(1304) + u':');
        const int tabs[] = {1356, 1357, 1358, 1359};
        for (int i = 0; i < 4; ++i) TabStrip1->setTabText(i, text(tabs[i]));
        txt_CC->setText(text(1305));
        // The tool tip has %% where the column's heading belongs, so the heading must be set
        // first.
        txt_CC->setToolTip(text(1324).replace(QStringLiteral("%%"), txt_CC->text()) + crLf);
        txt_ColdMon->setText(text(1306));
        txt_ColdMon->setToolTip(text(1325).replace(QStringLiteral("%%"), txt_ColdMon->text()));
        txt_WarmMon->setText(text(1360));
        txt_CCtip->setText(QStringLiteral("Any checkboxes above which are disabled are not supported by your LCM/LSZ"));

        // Listed by row, not by resource number: row 4 takes 1354 and row 6 takes 1353. Changing
        // the order here renames the rows but leaves what their boxes code unchanged, so names and
        // coding would part.
        const int lampIds[lcm::kLampRows] = {1307, 1308, 1309, 1310, 1354, 1311, 1353, 1313, 1312, 1351,
                                             1316, 1314, 1315, 1355, 1317, 1318, 1319, 1320, 1321};
        for (int i = 0; i < lcm::kLampRows; ++i) {
            txt_lamp[i]->setText(text(lampIds[i]));
            const QString tip = text(lampIds[i], 2);
            for (QWidget* w : std::initializer_list<QWidget*>{txt_lamp[i], chk_Cold[i], chk_Warm[i], chk_CC[i],
                                                              txt_Note[i]})
                w->setToolTip(tip);
            txt_Note[i]->clear();
        }
        // Kept as a property instead of shown, because only some families need the note;
        // DisplayLCMdata copies it into the label for the rows of that family's look.
        const QString note = text(1352);
        txt_Note[2]->setProperty("Tag", note);
        txt_Note[12]->setProperty("Tag", note);

        Chk_TAGFAHRLICHT_ECE->setText(text(1342));
        Chk_TAGFAHRLICHT_DAN->setText(QStringLiteral("DRL Denmark"));
        Chk_AL_ALS_DRL->setText(text(1343));
        Chk_DRL_Blinkers->setText(QStringLiteral("DRL uses dimmed front blinkers"));
        Chk_GED_FL_ALS_DRL->setText(text(1344));
        txt_DRL_HBbrightness->setText(text(1345));
        txt_DRL_FL_dimming->setText(text(1362));
        Chk_DRL_ABSCHALTUNG->setText(QStringLiteral("Turn off DRL with handbrake (L30/L322 Range Rover only)"));
        txt_FMHtime->setText(QStringLiteral("Follow Me Home time"));
        // Some rows borrow the lamp names already shown, such as row 8 from lamp row 11, so this
        // must stay behind the loop that fills txt_lamp.
        const QString fmhNames[lcm::kFmhRows] = {txt_lamp[0]->text(),
                                                 txt_lamp[1]->text(),
                                                 txt_lamp[2]->text(),
                                                 QStringLiteral("Blinkers"),
                                                 QStringLiteral("Parking lights, Front"),
                                                 QStringLiteral("Instrument Illumination"),
                                                 QStringLiteral("Rear taillamps"),
                                                 QStringLiteral("Tail lamp 3"),
                                                 txt_lamp[11]->text(),
                                                 QStringLiteral("Reversing lamps"),
                                                 QStringLiteral("Rear fog lamps"),
                                                 txt_lamp[16]->text()};
        for (int i = 0; i < lcm::kFmhRows; ++i) txt_FMH[i]->setText(fmhNames[i]);
        txt_WarnBlinker->setText(QStringLiteral("Warning Blinker"));
        Chk_FL_UND_NSW_NICHT_GLEICHZ->setText(QStringLiteral("Turn off fog lamps when high beam is on"));

        // The blinker keeps what it shows across the rebuild, so a language change never recodes it.
        const int blinker = cbo_WarnBlinker->currentIndex();
        loadWarnBlinkerComboBoxOptions();
        if (blinker < cbo_WarnBlinker->count()) cbo_WarnBlinker->setCurrentIndex(blinker);
        loadLSZ2dimmedHighbeamComboBoxOptions();
        loadLSZ2fmhComboBoxOptions();
        // Stands last so that it finds the tool tips set above.
        PadToolTips(this);
    });
}

void LcmWindow::loadWarnBlinkerComboBoxOptions() {
    cbo_WarnBlinker->clear();
    // The test matches the coding indexes of the LSZ2 row in kVariants: 5 and those from 31 up. A
    // tag of "31" gives the four-entry list and "18" the two-entry one. A new LSZ2 index below 31
    // would have to be added here too.
    const int ci = clampedWhole<int>(ValLeadingNumber(warnBlinkerTag));
    if (ci == 5 || ci > 30) {
        const char* items[] = {"Single Flash (00)", "Single Flash (01)", "Fast Flash (02)", "Double Flash (04)"};
        for (int i = 0; i < 4; ++i) cbo_WarnBlinker->addItem(QString::fromLatin1(items[i]), i);
    } else {
        cbo_WarnBlinker->addItem(QStringLiteral("Single Flash"), 0);
        cbo_WarnBlinker->addItem(QStringLiteral("Double Flash"), 1);
    }
    // Adding the first item to an empty list selects it, so the selection is removed; otherwise
    // the list would show a blinker mode that no module has reported.
    cbo_WarnBlinker->setCurrentIndex(-1);
}

namespace {
// Refills a list and keeps the selected position; an editable list keeps a typed text too.
void refill(QComboBox* list, std::initializer_list<std::pair<const char*, int>> items) {
    // Position and text are read before clear(), which drops both.
    const int selected = list->currentIndex();
    const QString typed = list->currentText();
    list->clear();
    for (const auto& [text, data] : items) list->addItem(QString::fromLatin1(text), data);
    // Set even when it is -1, since filling the list has selected its first item. A position past
    // the end of a shorter list also becomes -1.
    list->setCurrentIndex(selected < list->count() ? selected : -1);
    if (list->isEditable() && selected < 0) list->setEditText(typed);
}
}  // namespace

void LcmWindow::loadLSZ2dimmedHighbeamComboBoxOptions() {
    // The item data is the number the label gives in hex, so text and data have to be changed
    // together.
    refill(cbo_DRL_FL_dimming, {{"None (00)", 0}, {"Medium (21)", 0x21}, {"High (A0)", 0xA0}});
}

void LcmWindow::loadLSZ2fmhComboBoxOptions() {
    // "Off" carries 0 and the other entries the number they show. They are suggestions: the field
    // also takes a typed time, which its clamp holds within 0 to 255.
    refill(cbo_FMHtime, {{"Off", 0}, {"40", 40}, {"90", 90}, {"150", 150}, {"240", 240}});
}

// Greys and empties the DRL fields before a Read shows new ones, so a field the new family lacks
// does not keep the old module's value. The fog-lamp box of the General tab is reset here too. The
// dimming list is left to readModule, which hides it.
void LcmWindow::clearDRLsettings() {
    for (QCheckBox* c : {Chk_TAGFAHRLICHT_ECE, Chk_TAGFAHRLICHT_DAN, Chk_AL_ALS_DRL, Chk_DRL_Blinkers,
                         Chk_GED_FL_ALS_DRL}) {
        c->setEnabled(false);
        uncheck(c);
    }
    Txt_FLdimmingValue->setEnabled(false);
    Txt_FLdimmingValue->clear();
    txt_DRL_HBbrightness->setEnabled(false);
    for (QCheckBox* c : {Chk_DRL_ABSCHALTUNG, Chk_FL_UND_NSW_NICHT_GLEICHZ}) {
        c->setEnabled(false);
        uncheck(c);
    }
}

// Puts the controls into the state before the first Read. It changes neither values nor
// visibility, so TabStrip1_Click and this method can run in either order.
void LcmWindow::disableAllControls() {
    for (int i = 0; i < lcm::kLampRows; ++i)
        for (QWidget* w : std::initializer_list<QWidget*>{txt_lamp[i], chk_Cold[i], chk_Warm[i], chk_CC[i]})
            w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{
             Chk_TAGFAHRLICHT_ECE, Chk_TAGFAHRLICHT_DAN, Chk_AL_ALS_DRL, Chk_DRL_Blinkers, Chk_GED_FL_ALS_DRL,
             Txt_FLdimmingValue, txt_DRL_HBbrightness, cbo_DRL_FL_dimming, txt_DRL_FL_dimming, Chk_DRL_ABSCHALTUNG,
             txt_WarnBlinker, cbo_WarnBlinker, Chk_FL_UND_NSW_NICHT_GLEICHZ})
        w->setEnabled(false);
}

void LcmWindow::TabStrip1_Click() {
    handle(u"TabStrip1_Click", [&] {
        // Counts from 1 here, while DisplayLCMdata compares the bare index: tab 3 here is index 2
        // there.
        const int tab = TabStrip1->currentIndex() + 1;
        const bool lamps = tab == 1;
        for (QWidget* w : std::initializer_list<QWidget*>{txt_ColdMon, txt_WarmMon, txt_CC, txt_CCtip})
            w->setVisible(lamps);
        for (int i = 0; i < lcm::kLampRows; ++i)
            for (QWidget* w : std::initializer_list<QWidget*>{txt_lamp[i], chk_Cold[i], chk_Warm[i], chk_CC[i],
                                                              txt_Note[i]})
                w->setVisible(lamps);
        const bool drl = tab == 2;
        for (QWidget* w : std::initializer_list<QWidget*>{Chk_TAGFAHRLICHT_ECE, Chk_TAGFAHRLICHT_DAN, Chk_AL_ALS_DRL,
                                                          Chk_DRL_Blinkers, Chk_GED_FL_ALS_DRL, Txt_FLdimmingValue,
                                                          txt_DRL_HBbrightness, Chk_DRL_ABSCHALTUNG})
            w->setVisible(drl);
        // The tag remembers that the last module read was an LSZ2, so the list comes back when the
        // user leaves the DRL tab and returns.
        const bool dimmingList = drl && dimmingTag == QStringLiteral("1");
        cbo_DRL_FL_dimming->setVisible(dimmingList);
        txt_DRL_FL_dimming->setVisible(dimmingList);
        const bool fmh = tab == 3;
        txt_FMHtime->setVisible(fmh);
        cbo_FMHtime->setVisible(fmh);
        for (int i = 0; i < lcm::kFmhRows; ++i) {
            txt_FMH[i]->setVisible(fmh);
            chk_FMH[i]->setVisible(fmh);
        }
        const bool general = tab == 4;
        for (QWidget* w : std::initializer_list<QWidget*>{txt_WarnBlinker, cbo_WarnBlinker, Chk_FL_UND_NSW_NICHT_GLEICHZ})
            w->setVisible(general);
    });
}

// Returns null for a key that buildControls did not enter, so a caller has to test the result.
QWidget* LcmWindow::control(lcm::ControlKey key) const {
    const auto found = controls_.find(key);
    return found == controls_.end() ? nullptr : found->second;
}

// Combines the controls with the marks of what the user touched. Code takes this once at its start
// and works from that copy.
lcm::LcmPanel LcmWindow::panel() const { return panelOf(controls_, touched_); }

// The qualifier is needed: inside the class the plain name finds this one-argument member, which
// hides the function of the namespace.
void LcmWindow::applyPanel(const lcm::LcmPanel& panel) { qm::applyPanel(controls_, panel); }

void LcmWindow::Cmd_Close_Click() { close(); }

// Disabling Frame1 also disables its children, and these include all coding controls. Cmd_Close is
// a child of the window itself, so it needs its own entry.
QList<QWidget*> LcmWindow::jobControls() { return {Frame1, Cmd_Read, Cmd_Code, Cmd_Close}; }

void LcmWindow::unloading() {
    const keys::NumberSetting& dimming = keys::LcmDrlHighbeamDimmingValue;
    // Saves what the field holds at closing, whether typed or shown by a Read, limited to the
    // setting's range; the next window starts with it.
    SaveSetting(dimming.key(), std::clamp(clampedWhole<qint64>(ValLeadingNumber(Txt_FLdimmingValue->text())),
                                          dimming.minimum, dimming.maximum));
    // Stored counting from 1, as the constructor expects: index 2 is kept as 3 and selected again
    // as 2.
    lcm::LastLcmTab = TabStrip1->currentIndex() + 1;
}

}  // namespace qm
