/*
 * Builds the telephone window and decides what can be read, edited and coded for the unit type
 * chosen in its list. Read ID asks the unit for its identity, turns the part number into a list
 * position and applies the rules of that type, which empty the fields and drop earlier reads. Read
 * and Code then branch to the ULF or the TCU routines by the same position. Coding goes through a
 * shared plan and a shared end, and the plan compares the unit found with the type selected and
 * with the unit last read. The labels and list entries come from the text resources and can be
 * reloaded while values are shown.
 */
#include "coding/tel/TelWindow.h"

#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Identity.h"
#include "bus/Reply.h"
#include "coding/CodingEnd.h"
#include "coding/tel/TelTypes.h"
#include "frame/core/Rounding.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/ProgramState.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/widgets/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

#include <algorithm>

namespace qm {

namespace {
// All layout numbers below are in twips; place hands them to placeInTwips, and setFixedSize gets
// its pixels from twipsToPixels.
constexpr int kWidthTwips = 8880;
constexpr int kHeightTwips = 8970;
constexpr int kRow = 315;

void place(QWidget* w, int left, int top, int width, int height = kRow) { placeInTwips(w, left, top, width, height); }

// Device and user text is never read as rich text.
QLineEdit* field(QWidget* parent, const char* name, int maxLength) {
    QLineEdit* e = makeNamed<QLineEdit>(parent, name);
    // The limit also cuts text set by code, so a longer value would be shown, and taken from the
    // field again, shortened.
    e->setMaxLength(maxLength);
    return e;
}

// A box the unit fills and the user only reads: grey, not editable.
void readOnlyBox(QLineEdit* e) {
    e->setReadOnly(true);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
}

// Entries start at 1, so the number n sits at index n - 1; Cmd_SDVdefault_Click counts on this.
void fillNumbers(QComboBox* list, int last) {
    for (int i = 1; i <= last; ++i) list->addItem(QString::number(i));
}

// Rebuilds a list from new entries, keeping its selected position.
void refill(QComboBox* list, const QStringList& entries) {
    // The position is taken before clear() resets it. Adding entries to an empty combo box selects
    // the first one, so the old position is set again even when it was -1. A position past the new
    // end also becomes -1, and the blocked signals keep the change from reaching the slots.
    const int position = list->currentIndex();
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(entries);
    list->setCurrentIndex(position < list->count() ? position : -1);
}

// Splits a resource text at its exclamation marks. Empty parts are kept as entries, so the ones
// after them do not move up: "A!!B" gives three entries with B at position 2.
QStringList listEntries(const QString& text) {
    QStringList entries;
    for (const QString& part : text.split(u'!')) entries.append(trimBlanks(part));
    return entries;
}
}  // namespace

TelWindow::TelWindow(QWidget* owner, BusRequester& link)
    : OneInstanceWindow(owner, kFixedDialogFlags),
      link_(link) {
    // Everything after this line uses the widgets it creates. The unit-type list has no entries
    // yet; loadLngResource supplies them.
    buildControls();
    setFixedSize(twipsToPixels(kWidthTwips, kHeightTwips));
    ApplyAppFont(this);
    Txt_ID->clear();
    Cbo_TelType->setCurrentIndex(-1);
    // The first entry added to an empty combo box becomes the selected one, so clearAll has to
    // come after the three fills to leave the lists without a value.
    fillNumbers(Cbo_SDVsteps, tel::kSdvMaxSteps);
    fillNumbers(Cbo_SDVlevels, tel::kSdvMaxSpeed);
    fillNumbers(Cbo_SDVhysterisis, tel::kSdvMaxDelay);
    clearAll();
    UpdateVolSteps();
    // EnableTelButtons leaves the Code button alone, which is why that one is switched off
    // separately below.
    EnableTelButtons(false);
    Cmd_ReadTel->setEnabled(false);
    Cmd_CodeTel->setEnabled(false);
}

// Creates the widgets, places each by left, top, width and height relative to its parent, then
// sets the tab order and connects the signals. Labels made without a text get it in
// loadLngResource, except the volume hint, which showVolumeHint writes.
void TelWindow::buildControls() {
    Frame1 = makeNamed<QGroupBox>(this, "Frame1");
    place(Frame1, 120, 60, 8640, 8260);
    Lbl_Ident = namedLabel(Frame1, "Lbl_Ident", "Identification:");
    place(Lbl_Ident, 120, 330, 1560);
    Txt_ID = shownLine(Frame1, "Txt_ID");
    place(Txt_ID, 1700, 330, 6800);
    Lbl_TelType = namedLabel(Frame1, "Lbl_TelType", "Unit type:");
    place(Lbl_TelType, 120, 720, 1560);
    Cbo_TelType = makeNamed<QComboBox>(Frame1, "Cbo_TelType");
    place(Cbo_TelType, 1700, 700, 3000);

    // This group is a child of the window, not of Frame1, so its position counts from the window's
    // corner: left 240 is the 120 of Frame1 plus the 120 that Frm_Assist has inside it. For the
    // same reason jobControls has to name it beside Frame1.
    Frm_BT = makeNamed<QGroupBox>(this, "Frm_BT");
    Frm_BT->setTitle(QStringLiteral("Bluetooth"));
    place(Frm_BT, 240, 1200, 8400, 1980);
    Chk_BT = makeNamed<QCheckBox>(Frm_BT, "Chk_BT");
    place(Chk_BT, 120, 300, 2400);
    Lbl_VIN = namedLabel(Frm_BT, "Lbl_VIN", "VIN:");
    place(Lbl_VIN, 120, 720, 1000);
    Txt_VIN = field(Frm_BT, "Txt_VIN", 7);
    place(Txt_VIN, 1200, 700, 1300);
    Lbl_MAC = namedLabel(Frm_BT, "Lbl_MAC", "MAC address:");
    place(Lbl_MAC, 2700, 720, 1400);
    Txt_MAC = field(Frm_BT, "Txt_MAC", 32);
    readOnlyBox(Txt_MAC);
    Txt_MAC->setToolTip(QStringLiteral("MAC address of TCU Bluetooth module"));
    place(Txt_MAC, 4200, 700, 2000);
    Lbl_Name = namedLabel(Frm_BT, "Lbl_Name", "Name:");
    place(Lbl_Name, 120, 1120, 1000);
    Txt_Name = field(Frm_BT, "Txt_Name", 20);
    place(Txt_Name, 1200, 1100, 2700);
    Lbl_Passkey = namedLabel(Frm_BT, "Lbl_Passkey", "Passkey:");
    place(Lbl_Passkey, 4050, 1120, 1000);
    Txt_Passkey = field(Frm_BT, "Txt_Passkey", 4);
    place(Txt_Passkey, 5100, 1100, 1100);
    Cmd_SetStdName = namedButton(Frm_BT, "Cmd_SetStdName", "Standard name");
    place(Cmd_SetStdName, 6350, 1060, 1900, 400);
    Cmd_Pairing = namedButton(Frm_BT, "Cmd_Pairing", "Pairing");
    place(Cmd_Pairing, 6350, 1500, 1900, 400);

    Frm_Assist = makeNamed<QGroupBox>(Frame1, "Frm_Assist");
    place(Frm_Assist, 120, 3200, 8400, 1560);
    // The three name arrays run in the same order, and the assignments after the loop take index
    // 0, 1 and 2 in that order too; a row moved in one place must move in all. The labels land at
    // 320, 720 and 1120, each field 20 twips higher.
    const char* sizeLabels[] = {"Lbl_Trackwidth", "Lbl_Wheelbase", "Lbl_WheelCirc"};
    const char* sizeFields[] = {"Txt_Trackwidth", "Txt_Wheelbase", "Txt_WheelCirc"};
    const char* mmLabels[] = {"Lbl_mm(0)", "Lbl_mm(1)", "Lbl_mm(2)"};
    std::array<QLabel*, 3> sizeLabel{};
    std::array<QLineEdit*, 3> sizeField{};
    for (int i = 0; i < 3; ++i) {
        const int top = 320 + i * 400;
        sizeLabel[i] = namedLabel(Frm_Assist, sizeLabels[i]);
        place(sizeLabel[i], 120, top, 2100);
        sizeField[i] = field(Frm_Assist, sizeFields[i], 5);
        sizeField[i]->setAlignment(Qt::AlignRight);
        place(sizeField[i], 2280, top - 20, 800);
        Lbl_mm[i] = namedLabel(Frm_Assist, mmLabels[i], "mm");
        place(Lbl_mm[i], 3130, top, 500);
    }
    Lbl_Trackwidth = sizeLabel[0];
    Lbl_Wheelbase = sizeLabel[1];
    Lbl_WheelCirc = sizeLabel[2];
    Txt_Trackwidth = sizeField[0];
    Txt_Wheelbase = sizeField[1];
    Txt_WheelCirc = sizeField[2];
    Lbl_DriveWheels = namedLabel(Frm_Assist, "Lbl_DriveWheels");
    place(Lbl_DriveWheels, 3700, 320, 2000);
    Cbo_DriveWheels = makeNamed<QComboBox>(Frm_Assist, "Cbo_DriveWheels");
    place(Cbo_DriveWheels, 5800, 300, 2450);
    Lbl_EmergNbr = namedLabel(Frm_Assist, "Lbl_EmergNbr");
    place(Lbl_EmergNbr, 3700, 720, 2000);
    Txt_EmergNbr = field(Frm_Assist, "Txt_EmergNbr", 20);
    place(Txt_EmergNbr, 5800, 700, 2450);
    Lbl_IMEI_ESN = namedLabel(Frm_Assist, "Lbl_IMEI_ESN", "IMEI:");
    place(Lbl_IMEI_ESN, 3700, 1120, 2000);
    Txt_IMEI_ESN = field(Frm_Assist, "Txt_IMEI_ESN", 32);
    readOnlyBox(Txt_IMEI_ESN);
    place(Txt_IMEI_ESN, 5800, 1100, 2450);

    Frm_VR = makeNamed<QGroupBox>(Frame1, "Frm_VR");
    place(Frm_VR, 120, 4860, 2700, 1500);
    Chk_VR = makeNamed<QCheckBox>(Frm_VR, "Chk_VR");
    place(Chk_VR, 120, 320, 2450);
    Lbl_VRlng = namedLabel(Frm_VR, "Lbl_VRlng");
    place(Lbl_VRlng, 120, 720, 2450);
    Cbo_VRlng = makeNamed<QComboBox>(Frm_VR, "Cbo_VRlng");
    place(Cbo_VRlng, 120, 1040, 2450);

    Frm_SDV = makeNamed<QGroupBox>(Frame1, "Frm_SDV");
    place(Frm_SDV, 2940, 4860, 5580, 2580);
    Lbl_DSP_Profile = namedLabel(Frm_SDV, "Lbl_DSP_Profile");
    place(Lbl_DSP_Profile, 120, 320, 2100);
    Cbo_DSP_Profile = makeNamed<QComboBox>(Frm_SDV, "Cbo_DSP_Profile");
    place(Cbo_DSP_Profile, 2280, 300, 1500);
    Label4 = namedLabel(Frm_SDV, "Label4");
    place(Label4, 120, 720, 2100);
    Cbo_SDVsteps = makeNamed<QComboBox>(Frm_SDV, "Cbo_SDVsteps");
    place(Cbo_SDVsteps, 2280, 700, 800);
    Label6 = namedLabel(Frm_SDV, "Label6");
    place(Label6, 120, 1120, 2100);
    Cbo_SDVlevels = makeNamed<QComboBox>(Frm_SDV, "Cbo_SDVlevels");
    place(Cbo_SDVlevels, 2280, 1100, 800);
    Label2 = namedLabel(Frm_SDV, "Label2", "km/h");
    place(Label2, 3130, 1120, 600);
    Label7 = namedLabel(Frm_SDV, "Label7");
    place(Label7, 120, 1520, 2100);
    Cbo_SDVhysterisis = makeNamed<QComboBox>(Frm_SDV, "Cbo_SDVhysterisis");
    place(Cbo_SDVhysterisis, 2280, 1500, 800);
    Label1 = namedLabel(Frm_SDV, "Label1", "km/h");
    place(Label1, 3130, 1520, 600);
    Cmd_SDVdefault = namedButton(Frm_SDV, "Cmd_SDVdefault", "Defaults");
    place(Cmd_SDVdefault, 3800, 700, 1650, 400);
    Lbl_SDVhint = namedLabel(Frm_SDV, "Lbl_SDVhint");
    Lbl_SDVhint->setWordWrap(true);
    Lbl_SDVhint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(Lbl_SDVhint, 120, 1900, 5340, 600);

    Cmd_ReadTel = namedButton(Frame1, "Cmd_ReadTel", "Read ???");
    place(Cmd_ReadTel, 120, 7600, 1900, 420);
    Cmd_CodeTel = namedButton(Frame1, "Cmd_CodeTel", "Code ???");
    place(Cmd_CodeTel, 2100, 7600, 1900, 420);

    // Read ID sits beside the unit-type list, above the frame that holds it.
    Cmd_ReadID = namedButton(this, "Cmd_ReadID", "Read ID");
    place(Cmd_ReadID, 4950, 740, 1800, 400);
    Cmd_Close = namedButton(this, "Cmd_Close", "Close");
    place(Cmd_Close, 7440, 8440, 1320, 420);

    // Read ID is the window's own child: Tab reaches it beside the list it reads for.
    QWidget::setTabOrder(Cbo_TelType, Cmd_ReadID);

    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so code that
    // changes the type must run the rules itself, as setTelType does.
    connect(Cbo_TelType, &QComboBox::activated, this, [this] { Cbo_TelType_Click(); });
    // currentIndexChanged also fires for changes made by code, so the hint follows the defaults, a
    // read and clearAll without a call of its own.
    for (QComboBox* list : {Cbo_SDVsteps, Cbo_SDVlevels, Cbo_SDVhysterisis})
        connect(list, &QComboBox::currentIndexChanged, this, [this] { UpdateVolSteps(); });
    connect(Cmd_SDVdefault, &QPushButton::clicked, this, [this] { Cmd_SDVdefault_Click(); });
    connect(Cmd_SetStdName, &QPushButton::clicked, this, [this] { Cmd_SetStdName_Click(); });
    connect(Cmd_ReadID, &QPushButton::clicked, this, [this] { Cmd_ReadID_Click(); });
    connect(Cmd_ReadTel, &QPushButton::clicked, this, [this] { Cmd_ReadTel_Click(); });
    connect(Cmd_CodeTel, &QPushButton::clicked, this, [this] { Cmd_CodeTel_Click(); });
    connect(Cmd_Pairing, &QPushButton::clicked, this, [this] { Cmd_Pairing_Click(); });
    connect(Cmd_Close, &QPushButton::clicked, this, [this] { Cmd_Close_Click(); });
}

int TelWindow::telType() const { return Cbo_TelType->currentIndex(); }

// Empties the fields of the unit but leaves the identification line and the unit type:
// Cmd_ReadID_Click fills Txt_ID just before it sets the type, which leads here.
void TelWindow::clearAll() {
    Chk_BT->setChecked(false);
    Chk_VR->setChecked(false);
    for (QLineEdit* e : {Txt_VIN, Txt_MAC, Txt_Name, Txt_Passkey, Txt_Trackwidth, Txt_Wheelbase, Txt_WheelCirc,
                         Txt_EmergNbr, Txt_IMEI_ESN})
        e->clear();
    for (QComboBox* list :
         {Cbo_DriveWheels, Cbo_VRlng, Cbo_DSP_Profile, Cbo_SDVsteps, Cbo_SDVlevels, Cbo_SDVhysterisis})
        list->setCurrentIndex(-1);
    Lbl_SDVhint->clear();
}

void TelWindow::setTelType(int position) {
    // A position the list does not have selects nothing; while the list is still empty that holds
    // for every type.
    Cbo_TelType->setCurrentIndex(position < Cbo_TelType->count() ? position : -1);
    // Called even when the position did not change, so finding the same type again still empties
    // the fields.
    Cbo_TelType_Click();
}

void TelWindow::Cbo_TelType_Click() {
    if (preventTelTypeClick_) return;
    const int type = telType();
    // All five go off first and only Read and Pairing are judged again below. Standard name and
    // Defaults come back through EnableTelButtons(true), while Code waits for a read to enable it.
    for (QPushButton* b : {Cmd_CodeTel, Cmd_ReadTel, Cmd_SDVdefault, Cmd_Pairing, Cmd_SetStdName}) b->setEnabled(false);
    clearAll();
    // With no part number remembered, checkCodedUnit refuses a unit that reports one on a real bus
    // until a read has stored it again.
    lastReadPartNumber_.clear();
    const QString name = tel::unitName(type);
    Cmd_CodeTel->setText(LoadResString(1605).replace(QStringLiteral("%%name"), name));
    Cmd_ReadTel->setText(LoadResString(1606).replace(QStringLiteral("%%name"), name));
    const bool ulf = type == tel::kUlf;
    // The range takes in kTcuOther, which isCodedTcu leaves out: its fields follow the TCU rules
    // here.
    const bool tcu = type >= tel::kTcuEsn && type <= tel::kTcuOther;
    Chk_BT->setEnabled(tcu);
    Cmd_ReadTel->setEnabled(ulf || tcu);
    // These are switched off for a ULF only, so they stay enabled when the type is unknown or
    // nothing is selected.
    for (QWidget* w : std::initializer_list<QWidget*>{
             Lbl_VIN, Txt_VIN, Lbl_MAC, Txt_MAC, Lbl_Trackwidth, Txt_Trackwidth, Lbl_Wheelbase, Txt_Wheelbase,
             Lbl_WheelCirc, Txt_WheelCirc, Lbl_mm[0], Lbl_mm[1], Lbl_mm[2], Lbl_DriveWheels, Cbo_DriveWheels,
             Lbl_IMEI_ESN, Txt_IMEI_ESN, Lbl_DSP_Profile, Cbo_DSP_Profile})
        w->setEnabled(!ulf);
    Cmd_Pairing->setEnabled(ulf);
    // What a TCU's coding index switched off comes back with a new type.
    for (QWidget* w : std::initializer_list<QWidget*>{Lbl_VRlng, Cbo_VRlng, Chk_VR, Lbl_EmergNbr, Txt_EmergNbr})
        w->setEnabled(true);
    // The fields are empty now: nothing of an earlier read is written back.
    ulfRead_.reset();
    tcuRead_.reset();
    // A TCU's passkey and acoustic profile are shown, never written: they are not offered for editing.
    Txt_Passkey->setReadOnly(tcu);
    // Has to come after the loop above, which enables this list again for every type but the ULF.
    Cbo_DSP_Profile->setEnabled(false);
    Lbl_IMEI_ESN->setText(type == tel::kTcuEsn ? QStringLiteral("ESN:") : QStringLiteral("IMEI:"));
}

// Standard name and Defaults follow the argument alone; Read also needs a type from 1 to 4, and
// Pairing needs the ULF. The Code button is left out, so the end of a job does not enable it when
// no read has succeeded.
void TelWindow::EnableTelButtons(bool enabled) {
    const int type = telType();
    Cmd_SetStdName->setEnabled(enabled);
    Cmd_SDVdefault->setEnabled(enabled);
    Cmd_ReadTel->setEnabled(enabled && type >= tel::kUlf && type <= tel::kTcuOther);
    Cmd_Pairing->setEnabled(enabled && type == tel::kUlf);
}

QList<QWidget*> TelWindow::jobControls() {
    // The frames hold every button, list and field but Read ID and Close: what the type rules set inside them
    // during a job shows once the job has ended.
    return {Frame1, Frm_BT, Cmd_ReadID, Cmd_Close};
}

// The type is looked up afresh here, so after Read ID the Read and Pairing buttons follow the type
// just found.
void TelWindow::jobEnded() { EnableTelButtons(true); }

// Returns 0 when the part number belongs to the selected type, else warns and returns -1. For
// example, 6915563 is in the ULF table and gives 1; with position 2 selected the warning names
// both types. A number in no table counts as position 0.
int TelWindow::CheckTellIsCorrectType(const QString& partNumber) {
    const int detected = tel::DetermineTELtype(partNumber);
    const int selected = telType();
    if (detected == selected) return 0;
    const QString text =
        QStringLiteral("Warning: detected Telephone unit is a not the same as the selected telephone type") + kCrLf +
        QStringLiteral("Telephone type = ") + Cbo_TelType->itemText(selected) + kCrLf +
        QStringLiteral("Detected Telephone = ") + Cbo_TelType->itemText(detected);
    MsgBoxApi(boxParent(), text, box::YesNo | box::Exclamation, Cmd_CodeTel->text());
    return -1;
}

// Makes two checks, the type first and then the exact part number. The second one matters for
// units of the same type: 6915563 and 6931854 are both ULFs and pass the first, yet the fields
// read from one must not be written to the other.
void TelWindow::checkCodedUnit(const QString& partNumber, const QString& title) {
    // Either answer of the warning abandons the coding.
    if (CheckTellIsCorrectType(partNumber) != 0) raiseError(err::UserInterrupt);
    // On a real bus the fields belong to the unit last read; another unit is never coded from them.
    if (!link_.simulationMode() && partNumber != lastReadPartNumber_) {
        refuseCoding({LoadResString(1677).replace(QStringLiteral("%%"), partNumber)
                          .replace(QStringLiteral("\u00A7\u00A7"), lastReadPartNumber_),
                      title});
    }
}

// Puts a number, such as the permitted length of a field, in place of "%%" in a rule text; a text
// without that mark comes back unchanged.
QString TelWindow::fieldRule(int id, int number) {
    return LoadResString(id).replace(QStringLiteral("%%"), QString::number(number));
}

void TelWindow::showReadDone(const QString& unitName, const QString& caption) {
    ShowInfoMsg(boxParent(),
                LoadResString(1630).replace(QStringLiteral("%%"), unitName) + kCrLf + kCrLf +
                    LoadResString(1631).replace(QStringLiteral("\u00A7\u00A7"), unitName),
                caption);
}

// Prepares the parts of the ending that do not depend on the kind of unit; codeUlf adds its own
// ended and closeProgress to the result. finish holds the job by reference, so the returned value
// must not outlive that job.
CodingEnd TelWindow::telCodingEnd(WindowJob& job, const QString& unitName, const QString& caption,
                                  const QString& handlerName) {
    CodingEnd end;
    end.owner = [this] { return boxParent(); };
    end.finish = [&job] { job.finish(); };
    end.successText = LoadResString(1636).replace(QStringLiteral("%%"), unitName) + kCrLf + kCrLf +
                      LoadResString(1637).replace(QStringLiteral("%%"), unitName) + kCrLf;
    end.successTitle = caption;
    // A unit changed part-way is never left unreported: the box names the area that failed and those in the unit.
    end.handlerName = handlerName;
    end.errorTitle = caption;
    return end;
}

// Adds the window's identity checks to a plan that already holds the coding of the device. Stop is
// chosen for a missing identity because checkCodedUnit would have no part number to compare.
CodingJobPlan TelWindow::telCodingPlan(CodingJobPlan plan, const QString& caption) {
    plan.missingIdentity = MissingIdentity::Stop;
    // The caption is captured by value because this function has returned by the time the check
    // runs. The identification is shown before the check, so the user sees which unit answered
    // even if it is then refused.
    plan.checkIdentity = [this, caption](const DeviceIdentity& identity) {
        Txt_ID->setText(formatIdentity(identity, 0));
        checkCodedUnit(identity.PartNumber, caption);
    };
    return plan;
}

void TelWindow::refuseField(const QString& fieldCaption, const QString& rule, const QString& title) {
    QString caption = fieldCaption;
    // captioned puts a colon after the label text; it is taken off here so that "Name:" reads as
    // "Name" within the sentence.
    if (caption.endsWith(u':')) caption.chop(1);
    refuseCoding({LoadResString(1670)
                      .replace(QStringLiteral("%%"), caption)
                      .replace(QStringLiteral("\u00A7\u00A7"), rule),
                  title});
}

// Used when a list changes. loadLngResource calls showVolumeHint itself with the language being
// loaded, so that call does not rest on app::CurrentLanguage.
void TelWindow::UpdateVolSteps() { showVolumeHint(app::CurrentLanguage); }

void TelWindow::showVolumeHint(const QString& languageCode) {
    // Without a step count or a speed there is no list to spell out. An empty delay does not stop
    // the hint, and it is drawn again when the delay changes.
    if (Cbo_SDVlevels->currentText().isEmpty() || Cbo_SDVsteps->currentText().isEmpty()) {
        Lbl_SDVhint->clear();
        return;
    }
    const int steps = clampedWhole<int>(ValLeadingNumber(Cbo_SDVsteps->currentText()));
    const int speed = clampedWhole<int>(ValLeadingNumber(Cbo_SDVlevels->currentText()));
    const int delay = clampedWhole<int>(ValLeadingNumber(Cbo_SDVhysterisis->currentText()));
    // Each text on a line of its own, its unit at its end: the label has room for two lines, and a word-wrapped
    // text would push the second out of it. A list too long for its line is shortened in its middle.
    const QString raised = LoadResString(languageCode, 1620);
    const QString lowered = LoadResString(languageCode, 1621);
    const QFontMetrics metrics = Lbl_SDVhint->fontMetrics();
    const int room = Lbl_SDVhint->contentsRect().width();
    QString up, down;
    // Starts with the full lists and allows one entry fewer on each pass until both lines fit. For
    // 6 steps of 40 the first pass has all six speeds, the next 40, 80, 120, 160, …, 240, and the
    // shortest is 40, 80, …, 240. The loop must stop at 3, since sdvHint shortens no further and a
    // narrow label would otherwise keep it running. Both lines use the same count, so their
    // entries stay paired.
    for (int shown = steps;; --shown) {
        const tel::SdvHint hint = tel::sdvHint(steps, speed, delay, shown);
        // replace() changes the string it is called on, so each pass works on a copy and the
        // original keeps its "%%" for the next one.
        up = QString(raised).replace(QStringLiteral("%%"), hint.up);
        down = QString(lowered).replace(QStringLiteral("%%"), hint.down);
        if (shown <= 3 || std::max(metrics.horizontalAdvance(up), metrics.horizontalAdvance(down)) <= room) break;
    }
    Lbl_SDVhint->setText(up + kCrLf + down);
}

// The constants are values, not positions, hence the minus one: indexes 5, 39 and 9 select 6, 40
// and 10. Each list that changes redraws the hint, the last one with all three values in place.
void TelWindow::Cmd_SDVdefault_Click() {
    Cbo_SDVsteps->setCurrentIndex(tel::kSdvDefaultSteps - 1);
    Cbo_SDVlevels->setCurrentIndex(tel::kSdvDefaultSpeed - 1);
    Cbo_SDVhysterisis->setCurrentIndex(tel::kSdvDefaultDelay - 1);
}

QString TelWindow::standardNameNow() {
    const int type = telType();
    // Types without a standard name get the present text back, so the field does not change and
    // the light module is not asked.
    if (type != tel::kUlf && !tel::isCodedTcu(type)) return Txt_Name->text();
    // Blanks are trimmed first because standardName takes the last five characters, and trailing
    // blanks would count among them. The request goes over link_, which is why the caller runs
    // this inside a job.
    return tel::standardName(type, trimBlanks(getVINfmDevice(link_, dev::kLightModule)));
}

void TelWindow::Cmd_SetStdName_Click() {
    runJob(&TelWindow::Cmd_SetStdName_Click, u"Cmd_SetStdName_Click", Cmd_SetStdName->text(),
           [this] { Txt_Name->setText(standardNameNow()); });
}

void TelWindow::Cmd_ReadID_Click() {
    runJob(&TelWindow::Cmd_ReadID_Click, u"Cmd_ReadID_Click", Cmd_ReadID->text(), [this] {
        const DeviceIdentity identity = getIdentity(link_, dev::kTelephone, ulf::canned::kIdentity);
        // A unit that sent nothing is of no known type; one that answered late, or more than once, leaves the
        // window as it was and says so.
        CheckResponseUnlessSilent(identity.RawData);
        // Reached only after the reply has passed its check, so a bad reply leaves the earlier
        // identification in place.
        Txt_ID->setText(formatIdentity(identity, 0));
        // This empties the fields, drops both stored reads and disables Code, so the unit has to
        // be read before it can be coded.
        setTelType(tel::DetermineTELtype(identity.PartNumber));
    });
}

// The type is taken once, so at most one of the two reads starts. Position 4, an unknown type and
// an empty selection match neither test.
void TelWindow::Cmd_ReadTel_Click() {
    const int type = telType();
    if (type == tel::kUlf) read_ULF_AllSettings();
    if (tel::isCodedTcu(type)) read_TCU_AllSettings();
}

// Has to branch by the same tests as Cmd_ReadTel_Click, so that fields read as one kind of unit
// are coded as that kind.
void TelWindow::Cmd_CodeTel_Click() {
    const int type = telType();
    if (type == tel::kUlf) Code_ULF_All_Settings();
    if (tel::isCodedTcu(type)) Code_TCU_All_Settings();
}

void TelWindow::Cmd_Close_Click() { close(); }

// Runs on the panel worked out from the blocks, before applyPanel passes it to the widgets.
// controls needs an entry for the key found, because the error carries the object name of that
// widget.
void TelWindow::checkShownLists(const coding::CodingMapTable& map, const CodingBlocks& blocks,
                                const ControlPanel& shown, const ControlWidgets& controls) {
    // A value no list can show is no value the window can show: the read ends before a field changes.
    if (const std::optional<ControlKey> list = coding::firstUnshownValue(map, 0, blocks, shown))
        raiseError(err::InvalidPropertyValue, QString(), controls.at(*list)->objectName());
}

void TelWindow::checkPosition(const QComboBox* list, int position) {
    // A position past the list is no value the window can show: the read ends before a field changes.
    if (position >= list->count()) raiseError(err::InvalidPropertyValue, QString(), list->objectName());
}

// Sets the texts again without touching what the fields hold, and the rebuilt lists keep their
// positions, so the language can change while values read from a unit are shown.
void TelWindow::loadLngResource(const QString& lng) {
    // Part 1 of a resource is the visible text and part 2, where it is used, the tooltip.
    const auto text = [&lng](int id, int part = 1) { return LoadResString(lng, id, part); };
    // Adds the colon that refuseField later removes. A null widget means no tooltip is set here;
    // the one of Txt_MAC is fixed in buildControls.
    const auto captioned = [&](QLabel* l, QWidget* tipped, int id) {
        l->setText(text(id) + u':');
        if (tipped) tipped->setToolTip(text(id, 2));
    };
    const auto buttonTexts = [&](QPushButton* b, int id) {
        b->setText(text(id));
        b->setToolTip(text(id, 2));
    };

    Cmd_Close->setText(text(807));
    setWindowTitle(captionFromMenu(text(153)));
    Frame1->setTitle(text(1600));
    captioned(Lbl_Ident, Txt_ID, 1601);
    captioned(Lbl_TelType, Cbo_TelType, 1647);
    Chk_BT->setText(text(1651));
    captioned(Lbl_MAC, nullptr, 1662);
    captioned(Lbl_Name, Txt_Name, 1602);
    captioned(Lbl_Passkey, Txt_Passkey, 1603);
    buttonTexts(Cmd_ReadID, 1646);
    // Only the tooltips are set here, as the button texts need the unit name and follow once the
    // type list has been rebuilt.
    Cmd_CodeTel->setToolTip(text(1605, 2));
    Cmd_ReadTel->setToolTip(text(1606, 2));
    buttonTexts(Cmd_Pairing, 1607);
    buttonTexts(Cmd_SetStdName, 1661);
    Frm_Assist->setTitle(text(1652));
    captioned(Lbl_Trackwidth, Txt_Trackwidth, 1653);
    captioned(Lbl_WheelCirc, Txt_WheelCirc, 1654);
    captioned(Lbl_Wheelbase, Txt_Wheelbase, 1655);
    for (QLabel* mm : Lbl_mm) mm->setText(text(1658));
    captioned(Lbl_EmergNbr, Txt_EmergNbr, 1604);
    captioned(Lbl_DriveWheels, Lbl_DriveWheels, 1656);
    Cbo_DriveWheels->setToolTip(text(1656, 2));
    Frm_VR->setTitle(text(1608));
    Chk_VR->setText(text(1609));
    Chk_VR->setToolTip(text(1609, 2));
    captioned(Lbl_VRlng, Lbl_VRlng, 1649);
    Frm_SDV->setTitle(text(1615));
    captioned(Lbl_DSP_Profile, nullptr, 1659);
    captioned(Label4, Cbo_SDVsteps, 1616);
    captioned(Label6, Cbo_SDVlevels, 1617);
    captioned(Label7, Cbo_SDVhysterisis, 1618);
    Label1->setText(text(1619));
    Label2->setText(text(1619));
    buttonTexts(Cmd_SDVdefault, 1622);

    refill(Cbo_DriveWheels, listEntries(text(1657)));
    refill(Cbo_VRlng, listEntries(text(1650)));
    QStringList profiles;
    // One text with "%%" in it yields all eight entries, numbered 1 to 8.
    for (int i = 1; i <= 8; ++i) profiles.append(trimBlanks(text(1660).replace(QStringLiteral("%%"), QString::number(i))));
    refill(Cbo_DSP_Profile, profiles);
    {
        // The unit type is restored without its rules: the fields and what can be used stay as they are.
        const QScopedValueRollback prevent(preventTelTypeClick_, true);
        // The order of the entries in this resource must follow the positions in TelTypes.h,
        // because telType() returns the index as the type.
        refill(Cbo_TelType, listEntries(text(1648)));
    }
    const QString name = tel::unitName(telType(), false);
    Cmd_CodeTel->setText(LoadResString(1605).replace(QStringLiteral("%%name"), name));
    Cmd_ReadTel->setText(LoadResString(1606).replace(QStringLiteral("%%name"), name));
    showVolumeHint(lng);
    // Comes last so that the tooltips set above are already in place.
    PadToolTips(this);
}

}  // namespace qm
