/*
 * Builds the DSP window and runs its one bus job. A click on Read empties the fields, fetches the
 * identity, derives the generation from its coding index and, where that generation has readable
 * blocks, decodes them through the shared map into the widgets. The widgets are tied to the map by
 * the keys that controls() hands out, and list() is the one place that pairs a DspList value with
 * its combo box. The combo boxes get their entries in loadLngResource, so that must have run
 * before a read can select anything.
 */
#include "coding/dsp/DspWindow.h"

#include "bus/DiagRequests.h"
#include "bus/Identity.h"
#include "bus/Reply.h"
#include "frame/core/ByteText.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/widgets/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qm {

namespace {
constexpr int kWidthTwips = 8805;
constexpr int kHeightTwips = 9300;
constexpr int kRow = 315;

void place(QWidget* w, int left, int top, int width, int height = kRow) { placeInTwips(w, left, top, width, height); }

// A multi-line text the device fills, without a scroll bar.
QPlainTextEdit* deviceText(QWidget* parent, const char* name) {
    QPlainTextEdit* t = shownText(parent, name);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return t;
}
}  // namespace

// The combo boxes are still without entries when this returns; loadLngResource adds them.
DspWindow::DspWindow(QWidget* owner, BusRequester& link)
    : OneInstanceWindow(owner, kFixedDialogFlags),
      link_(link) {
    buildControls();
    setFixedSize(twipsToPixels(kWidthTwips, kHeightTwips));
    ApplyAppFont(this);
    Txt_ID->clear();
    txt_DSPtype->clear();
}

// Positions are in twips and relative to the parent widget, so moving a group box moves its
// contents along. Close belongs to the window and not to Frame1, yet their right edges line up:
// 7365 + 1320 = 120 + 8565 = 8685.
void DspWindow::buildControls() {
    Frame1 = makeNamed<QGroupBox>(this, "Frame1");
    Frame1->setTitle(QStringLiteral("DSP Coding"));
    place(Frame1, 120, 60, 8565, 8460);
    Lbl_Ident = namedLabel(Frame1, "Lbl_Ident", "Identification:");
    place(Lbl_Ident, 240, 360, 1860);
    Txt_ID = deviceText(Frame1, "Txt_ID");
    place(Txt_ID, 2160, 330, 6240, 640);
    Lbl_DSPType = namedLabel(Frame1, "Lbl_DSPType", "Type:");
    place(Lbl_DSPType, 240, 1100, 1860);
    txt_DSPtype = deviceText(Frame1, "txt_DSPtype");
    place(txt_DSPtype, 2160, 1070, 2400, 400);
    Cmd_Read = makeNamed<QPushButton>(Frame1, "Cmd_Read");
    Cmd_Read->setText(QStringLiteral("Read DSP"));
    place(Cmd_Read, 6600, 7800, 1800, 420);

    Frm_Vehicle = makeNamed<QGroupBox>(Frame1, "Frm_Vehicle");
    Frm_Vehicle->setTitle(QStringLiteral("Vehicle"));
    place(Frm_Vehicle, 240, 1700, 8085, 1400);
    Lbl_VIN = namedLabel(Frm_Vehicle, "Lbl_VIN", "VIN:");
    place(Lbl_VIN, 240, 380, 1500);
    Txt_VIN = makeNamed<QLineEdit>(Frm_Vehicle, "Txt_VIN");
    // Seven characters is exactly what vinFromBlock returns: two letters and five hex digits.
    Txt_VIN->setMaxLength(7);
    // This text stands until the first read, when clearFields empties the box.
    Txt_VIN->setText(QStringLiteral("BM12345"));
    place(Txt_VIN, 2160, 360, 1500);
    Lbl_Chassis = namedLabel(Frm_Vehicle, "Lbl_Chassis", "Chassis:");
    place(Lbl_Chassis, 240, 820, 1500);
    Cbo_Chassis = makeNamed<QComboBox>(Frm_Vehicle, "Cbo_Chassis");
    place(Cbo_Chassis, 2160, 800, 2500);

    Frm_Controller = makeNamed<QGroupBox>(Frame1, "Frm_Controller");
    Frm_Controller->setTitle(QStringLiteral("DSP Controller"));
    place(Frm_Controller, 240, 3300, 8085, 1900);
    Lbl_Controller = namedLabel(Frm_Controller, "Lbl_Controller", "Controller:");
    place(Lbl_Controller, 240, 380, 1860);
    Cbo_Controller = makeNamed<QComboBox>(Frm_Controller, "Cbo_Controller");
    place(Cbo_Controller, 2160, 360, 2500);
    Chk_RearMID = makeNamed<QCheckBox>(Frm_Controller, "Chk_RearMID");
    Chk_RearMID->setText(QStringLiteral("Rear MID fitted"));
    place(Chk_RearMID, 240, 820, 3000);
    Lbl_FMID = namedLabel(Frm_Controller, "Lbl_FMID", "Rear MID operation:");
    place(Lbl_FMID, 240, 1300, 1860);
    Cbo_RMID = makeNamed<QComboBox>(Frm_Controller, "Cbo_RMID");
    place(Cbo_RMID, 2160, 1280, 3000);

    Frm_Sound = makeNamed<QGroupBox>(Frame1, "Frm_Sound");
    Frm_Sound->setTitle(QStringLiteral("Acoustic Parameters"));
    place(Frm_Sound, 240, 5400, 8085, 1400);
    Lbl_Sub = namedLabel(Frm_Sound, "Lbl_Sub", "Sub coupling:");
    place(Lbl_Sub, 240, 380, 1860);
    Cbo_Sub = makeNamed<QComboBox>(Frm_Sound, "Cbo_Sub");
    place(Cbo_Sub, 2160, 360, 2000);
    Lbl_MidFreqBand1 = namedLabel(Frm_Sound, "Lbl_MidFreqBand1", "Mid freq band 1:");
    place(Lbl_MidFreqBand1, 240, 820, 1860);
    Cbo_MidFreqBand1 = makeNamed<QComboBox>(Frm_Sound, "Cbo_MidFreqBand1");
    place(Cbo_MidFreqBand1, 2160, 800, 2000);

    Cmd_Close = makeNamed<QPushButton>(this, "Cmd_Close");
    Cmd_Close->setText(QStringLiteral("Close"));
    place(Cmd_Close, 7365, 8700, 1320, 420);
    // Read sits below the frames: Tab reaches it after their fields.
    QWidget::setTabOrder(Cbo_MidFreqBand1, Cmd_Read);

    connect(Cmd_Read, &QPushButton::clicked, this, [this] { Cmd_Read_Click(); });
    connect(Cmd_Close, &QPushButton::clicked, this, [this] { Cmd_Close_Click(); });
}

// Every value below Count has a box, so loops that stop before Count can use the result unchecked;
// Count itself gives null.
QComboBox* DspWindow::list(dsp::DspList which) const {
    switch (which) {
    case dsp::DspList::Sub: return Cbo_Sub;
    case dsp::DspList::MidFreqBand1: return Cbo_MidFreqBand1;
    case dsp::DspList::Chassis: return Cbo_Chassis;
    case dsp::DspList::Controller: return Cbo_Controller;
    case dsp::DspList::RearMid: return Cbo_RMID;
    case dsp::DspList::Count: break;
    }
    return nullptr;
}

void DspWindow::clearFields() {
    Txt_ID->clear();
    txt_DSPtype->clear();
    Txt_VIN->clear();
    Chk_RearMID->setChecked(false);
    // Index -1 means no selection, which keeps an unread list distinct from one showing its first
    // entry.
    for (int i = 0; i < int(dsp::DspList::Count); ++i) list(dsp::DspList(i))->setCurrentIndex(-1);
}

// Disabling a group box disables the fields inside it, so the three inner frames stand for their
// contents. Cmd_Read sits directly in Frame1 and needs its own entry; Frame1 is left out, so the
// identity and type texts stay enabled.
QList<QWidget*> DspWindow::jobControls() { return {Cmd_Read, Frm_Vehicle, Frm_Controller, Frm_Sound, Cmd_Close}; }

void DspWindow::Cmd_Read_Click() {
    const ErrorTitle title = Cmd_Read->text();
    runJob(&DspWindow::Cmd_Read_Click, u"Cmd_Read_Click", title, [this](WindowJob& job) {
        // Clearing comes before any bus traffic, so a read that fails at any later step leaves no
        // values from an earlier one.
        clearFields();
        const coding::CodingDevice& device = dsp::dspDevice();
        const DeviceIdentity identity = getIdentity(link_, dev::kDsp, device.readCanned.identity);
        CheckResponse(identity.PartNumber.toLatin1());
        Txt_ID->setPlainText(formatIdentity(identity, 2));

        const int ci = codingIndexNumber(identity);
        const dsp::Generation generation = dsp::generationFor(ci);
        // For coding index 0 the text is empty and the type box stays blank.
        if (!generation.text.isEmpty()) txt_DSPtype->setPlainText(generation.text);
        // Raised only after identity and type are on screen, so the user still sees what answered:
        // coding index 2 shows "DSP2" and then the error.
        if (!generation.supported) raiseError(err::errCodingIndexUnsupported, LoadResString(10018) + kCrLf + kCrLf);
        // A window closed meanwhile asks nothing more.
        const auto stopped = [&job] { return job.stopRequested(); };
        const CodingBlocks blocks = coding::readCodingBlocks(link_, device, ci, device.readCanned, stopped);
        // The stop is tested again here because the blocks may be incomplete when the read was cut
        // short. Generations without readable blocks also end here, with just the identity shown.
        if (!generation.readsBlocks || stopped()) return;
        // Everything is decoded before a field changes: a short block leaves the fields empty.
        const QString vin = dsp::vinFromBlock(blocks.value(dsp::kVinPlace));
        // The decoded values go into a copy of the widgets' state first, and applyPanel at the end
        // puts that state into the widgets. An exception from the map in between therefore leaves
        // the fields as clearFields left them.
        ControlPanel panel = panelOf(controls());
        coding::showCodingMap(dsp::dspMap(), ci, blocks, panel);
        Txt_VIN->setText(vin);
        applyPanel(controls(), panel);
    });
}

// The keys must be the ones dspMap uses: 0 to 4 for the lists and 5, the value of Count, for the
// rear-MID box, which therefore cannot collide with a list.
ControlWidgets DspWindow::controls() const {
    ControlWidgets out{{dsp::kRearMidControl, Chk_RearMID}};
    for (int i = 0; i < int(dsp::DspList::Count); ++i) out[dsp::controlOf(dsp::DspList(i))] = list(dsp::DspList(i));
    return out;
}

void DspWindow::Cmd_Close_Click() { close(); }

void DspWindow::loadLngResource(const QString& lng) {
    Cmd_Close->setText(LoadResString(lng, 807));
    setWindowTitle(captionFromMenu(LoadResString(lng, 156)));
    Frame1->setTitle(QStringLiteral("DSP Coding"));
    for (int i = 0; i < int(dsp::DspList::Count); ++i) {
        QComboBox* box = list(dsp::DspList(i));
        // clear() drops the selection, so it is kept by position. That works because entries()
        // returns the same entries in the same order each time, and a language change then leaves
        // the decoded value in place.
        const int position = box->currentIndex();
        box->clear();
        // The entry's value travels as item data next to its text; a byte such as 64 is thus
        // matched by data and not by position or by the label "Standard".
        for (const dsp::ListEntry& entry : dsp::entries(dsp::DspList(i)))
            box->addItem(trimBlanks(QString::fromLatin1(entry.text)), entry.value);
        // Needed for an unselected list too: Qt selects the first item added to an empty combo
        // box, and restoring -1 undoes that.
        box->setCurrentIndex(position);
    }
    PadToolTips(this);
}

}  // namespace qm
