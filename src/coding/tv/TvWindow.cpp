/*
 * Shows the module's coding as five check boxes and a list, reads it and writes it back. A Read
 * that succeeds stores the part number and sets a flag; Code tests both before it writes. Widgets
 * and bytes meet through tvMap: controls() gives the widgets by their map key, showCodingBytes
 * fills them, and Code hands a panel of them to DeviceCoding. The window adds its own checks to
 * the coding plan as hooks, and both jobs run under runJob.
 */
#include "coding/tv/TvWindow.h"

#include "bus/DiagRequests.h"
#include "bus/Identity.h"
#include "bus/Reply.h"
#include "coding/CodingEnd.h"
#include "frame/core/ByteText.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/LogSink.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/widgets/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm {

// The texts set here are replaced by loadLngResource, which also fills the backup camera list;
// that list is empty until then.
TvWindow::TvWindow(QWidget* owner, BusRequester& link)
    : OneInstanceWindow(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      link_(link) {
    setWindowTitle(QStringLiteral("TV"));
    setFixedSize(twipsToPixels(6240, 5385));
    Frame1 = new QGroupBox(QStringLiteral("TV Coding"), this);
    placeInTwips(Frame1, 120, 120, 6000, 4515);
    Lbl_Ident = new QLabel(Frame1);
    placeInTwips(Lbl_Ident, 240, 360);
    Txt_ID = shownIdentity(Frame1, "Txt_ID");
    // Room for a second line above the first check box.
    placeInTwips(Txt_ID, 240, 600, 3975, 465);
    const auto check = [&](const char* name, const char* text, int top) {
        auto* c = new QCheckBox(QString::fromLatin1(text), Frame1);
        c->setObjectName(QString::fromLatin1(name));
        placeInTwips(c, 240, top, 3975, 315);
        return c;
    };
    Chk_EnableWhenMoving = check("Chk_EnableWhenMoving", "Enable TV when moving", 1080);
    Chk_EnableTeletextWhenMoving = check("Chk_EnableTeletextWhenMoving", "Enable Teletext when moving", 1440);
    Chk_HideWithHandbrake = check("Chk_HideWithHandbrake", "Disable TV with handbrake", 1800);
    Chk_CountryVersionUSA = check("Chk_CountryVersionUSA", "USA version", 2160);
    Chk_TVclock = check("Chk_TVclock", "Show TV clock", 2520);
    Line1 = new QFrame(Frame1);
    Line1->setFrameShape(QFrame::HLine);
    placeInTwips(Line1, 240, 2950, 5520, 30);
    Label3 = new QLabel(QStringLiteral("Backup camera"), Frame1);
    placeInTwips(Label3, 240, 3180);
    Cbo_BackupCam = new QComboBox(Frame1);
    Cbo_BackupCam->setObjectName(QStringLiteral("Cbo_BackupCam"));
    placeInTwips(Cbo_BackupCam, 1920, 3120, 1935, 315);
    Label1 = new QLabel(Frame1);
    Label1->setWordWrap(true);
    placeInTwips(Label1, 240, 3600, 5520, 735);
    Cmd_Read = new QPushButton(QStringLiteral("Read TV"), Frame1);
    Cmd_Read->setObjectName(QStringLiteral("Cmd_Read"));
    placeInTwips(Cmd_Read, 4320, 240, 1455, 495);
    Cmd_Code = new QPushButton(QStringLiteral("Code TV"), Frame1);
    Cmd_Code->setObjectName(QStringLiteral("Cmd_Code"));
    placeInTwips(Cmd_Code, 4320, 840, 1455, 495);
    Cmd_Close = new QPushButton(QStringLiteral("Close"), this);
    Cmd_Close->setObjectName(QStringLiteral("Cmd_Close"));
    placeInTwips(Cmd_Close, 4560, 4760, 1455, 495);
    // No button is the default: Enter and Esc never start a job.
    for (QPushButton* b : {Cmd_Read, Cmd_Code, Cmd_Close}) b->setAutoDefault(false);
    connect(Cmd_Read, &QPushButton::clicked, this, &TvWindow::Cmd_Read_Click);
    connect(Cmd_Code, &QPushButton::clicked, this, &TvWindow::Cmd_Code_Click);
    connect(Cmd_Close, &QPushButton::clicked, this, [this] { close(); });
    // clicked comes from the user only, so filling the boxes runs no rule.
    connect(Chk_EnableWhenMoving, &QCheckBox::clicked, this, &TvWindow::Chk_EnableWhenMoving_Click);
    connect(Chk_HideWithHandbrake, &QCheckBox::clicked, this, &TvWindow::Chk_HideWithHandbrake_Click);
    // Nothing has been read yet, so there are no settings to code from. Cmd_Read_Click turns the
    // button on.
    Cmd_Code->setEnabled(false);
    ApplyAppFont(this);
}

// The backup camera has a list instead of a check box, so it gives null here and controls() adds
// the list itself.
QCheckBox* TvWindow::box(TvSetting s) const {
    switch (s) {
    case TvSetting::EnableWhenMoving: return Chk_EnableWhenMoving;
    case TvSetting::EnableTeletextWhenMoving: return Chk_EnableTeletextWhenMoving;
    case TvSetting::TVclock: return Chk_TVclock;
    case TvSetting::HideWithHandbrake: return Chk_HideWithHandbrake;
    case TvSetting::CountryVersionUSA: return Chk_CountryVersionUSA;
    case TvSetting::BackupCam: break;
    }
    return nullptr;
}

void TvWindow::loadLngResource(const QString& languageCode) {
    chain(u"loadLngResource", [&] {
        const auto text = [&](int id, int part = 1) { return LoadResString(languageCode, id, part); };
        setWindowTitle(captionFromMenu(text(152)));
        Frame1->setTitle(text(1550));
        Lbl_Ident->setText(text(1551) + QLatin1Char(':'));
        const std::pair<QCheckBox*, int> boxes[] = {{Chk_EnableWhenMoving, 1552}, {Chk_EnableTeletextWhenMoving, 1553},
                                                    {Chk_HideWithHandbrake, 1554}, {Chk_CountryVersionUSA, 1555},
                                                    {Chk_TVclock, 1556}};
        for (const auto& [c, id] : boxes) {
            c->setText(text(id));
            c->setToolTip(text(id, 2));
        }
        Label3->setText(text(1557));
        Label3->setToolTip(text(1557, 2));
        Cbo_BackupCam->setToolTip(text(1557, 2));
        // The note quotes the check box's caption in place of %%, so the boxes must have their new
        // texts by now.
        Label1->setText(text(1558).replace(QStringLiteral("%%"), Chk_EnableWhenMoving->text()));
        // clear() drops the selection, so the position is carried over a change of language. On
        // the first fill there is none, and -1 becomes 0, the first item.
        const int selected = qMax(0, Cbo_BackupCam->currentIndex());
        Cbo_BackupCam->clear();
        Cbo_BackupCam->addItems({QStringLiteral("NTSC (60Hz)"), QStringLiteral("PAL (50Hz)")});
        Cbo_BackupCam->setCurrentIndex(selected);
        Cmd_Read->setText(text(1559));
        Cmd_Read->setToolTip(text(1559, 2));
        Cmd_Code->setText(text(1560));
        Cmd_Code->setToolTip(text(1560, 2));
        Cmd_Close->setText(text(807));
        // Sized only now, since the width follows from the text just set.
        Lbl_Ident->adjustSize();
        Label3->adjustSize();
        PadToolTips(this);
    });
}

// This box and the handbrake box exclude each other. setChecked sends no clicked signal, so
// neither handler sets off the other.
void TvWindow::Chk_EnableWhenMoving_Click() {
    if (Chk_EnableWhenMoving->isChecked()) Chk_HideWithHandbrake->setChecked(false);
}

// Only checking the box has an effect: it clears both settings for use when moving. Unchecking it
// does not bring them back.
void TvWindow::Chk_HideWithHandbrake_Click() {
    if (!Chk_HideWithHandbrake->isChecked()) return;
    Chk_EnableWhenMoving->setChecked(false);
    Chk_EnableTeletextWhenMoving->setChecked(false);
}

// The keys are the ones tvMap uses, which is how a bit finds its widget. A new setting needs an
// entry here as well as in the map.
ControlWidgets TvWindow::controls() const {
    ControlWidgets out;
    for (TvSetting setting : {TvSetting::EnableWhenMoving, TvSetting::EnableTeletextWhenMoving, TvSetting::TVclock,
                              TvSetting::HideWithHandbrake, TvSetting::CountryVersionUSA})
        out[tvControl(setting)] = box(setting);
    out[tvControl(TvSetting::BackupCam)] = Cbo_BackupCam;
    return out;
}

// The bytes go in as block 0. The panel starts from the widgets as they stand, showCodingMap puts
// the bits in, and applyPanel carries the result back. Bytes 1C 80 leave the five boxes empty and
// select NTSC.
void TvWindow::showCodingBytes(int ci, const QByteArray& bytes) {
    ControlPanel panel = panelOf(controls());
    coding::showCodingMap(tvMap(), ci, {bytes}, panel);
    applyPanel(controls(), panel);
}

// Cmd_Code is among these, so Cmd_Read_Click sets its state through setEnabledAfterJob instead of
// directly. Close is not in the list.
QList<QWidget*> TvWindow::jobControls() {
    return {Cmd_Read, Cmd_Code, Chk_EnableWhenMoving, Chk_EnableTeletextWhenMoving, Chk_HideWithHandbrake,
            Chk_CountryVersionUSA, Chk_TVclock, Cbo_BackupCam};
}

// The identity comes first, because the coding index needed for the blocks is taken from it. An
// error on the way skips the rest, so the flag and the stored part number stay those of the last
// Read that succeeded.
void TvWindow::Cmd_Read_Click() {
    runJob(&TvWindow::Cmd_Read_Click, u"Cmd_Read_Click", RemoveMenuControlChars(Cmd_Read->text()),
           [this](WindowJob& job) {
               // Coding becomes possible once the first Read has ended, whether it succeeded or not.
               setEnabledAfterJob(Cmd_Code, true);
               const coding::CodingDevice& device = tvDevice();
               const DeviceIdentity identity = getIdentity(link_, dev::kVideoModule, device.readCanned.identity);
               // A module that gives no identity is read all the same; one that answered it late, or more than
               // once, ends the Read in the box that says so, as every other window's Read does.
               CheckResponseUnlessSilent(identity.RawData);
               // Shown before the coding is read, so the identity is visible even when that read
               // fails.
               Txt_ID->setText(formatIdentity(identity, 0));
               const int ci = codingIndexNumber(identity);
               showCodingBytes(ci, coding::readCodingBlocks(link_, device, ci, device.readCanned).value(0));
               haveRead_ = true;
               // This is what checkIdentity compares with when coding. It can be empty, which has
               // a refusal text of its own there.
               readPartNumber_ = identity.PartNumber;
               // Finished before the box opens, so the job does not last for as long as the user
               // leaves the box up.
               job.finish();
               MsgBoxApi(boxParent(), LoadResString(1561) + kCrLf + kCrLf + LoadResString(1562),
                         box::Information | box::OkOnly, Cmd_Read->text() + QStringLiteral(" - ") + LoadResString(51));
           });
}

// Takes the plan DeviceCoding makes, hangs three hooks on it (a Read must have succeeded, the user
// must agree, the module must be the one read) and lets codeDevice run it. What follows the run is
// set in `end`.
void TvWindow::Cmd_Code_Click() {
    runJob(
        &TvWindow::Cmd_Code_Click, u"Cmd_Code_Click", RemoveMenuControlChars(Cmd_Code->text()),
        [this](WindowJob& job) {
            // Logged ahead of the checks, so an attempt that is refused or cancelled leaves its
            // line too.
            WriteLogFile(QStringLiteral("! ") + Cmd_Code->text());
            // Taken once at the start: the warning and the bytes to write both rest on this copy,
            // not on the widgets.
            const ControlPanel settings = panelOf(controls());
            const bool sim = link_.simulationMode();
            const auto refusal = [](int textId) { return CodingRefusal{LoadResString(textId), app::AppTitle}; };
            // The hooks below hold `run` and `settings` by reference, so both have to stay alive
            // until codeDevice returns.
            coding::DeviceCoding run(tvDevice(), settings);
            CodingJobPlan plan = run.plan();
            plan.checkFields = [&] {
                // Only a Read that succeeded gives settings to code from.
                if (!haveRead_) refuseCoding(refusal(1572));
            };
            plan.confirm = [&] {
                const auto checked = [&](TvSetting s) {
                    return settings.at(tvControl(s)).check == ControlState::Checked;
                };
                // With neither setting for use when moving checked there is nothing to warn of,
                // and the coding goes on without a box.
                if (!checked(TvSetting::EnableWhenMoving) && !checked(TvSetting::EnableTeletextWhenMoving)) return true;
                const QString warning = LoadResString(1566) + kCrLf + kCrLf + LoadResString(1567) + kCrLf + kCrLf +
                                        LoadResString(1568) + kCrLf + kCrLf + LoadResString(1569);
                // Cancel is the default button, and only Yes lets the coding go on.
                return MsgBoxApi(nullptr, warning, box::YesNoCancel | box::Exclamation | box::DefaultButton3,
                                 LoadResString(1565)) == ResultYes;
            };
            // In simulation the comparison is skipped. On a real bus an equal part number passes;
            // a different one is refused with one text, and with another, naming the module found,
            // when the last Read got no part number.
            plan.checkIdentity = [&](const DeviceIdentity& identity) {
                // Another module than the one read is never coded from this one's settings; nor is one the last
                // Read got no identity of, which may or may not be it.
                if (sim || identity.PartNumber == readPartNumber_) return;
                // refuseCoding has to leave the function by raising, or the second refusal would
                // follow the first.
                if (!readPartNumber_.isEmpty()) refuseCoding(refusal(1563));
                refuseCoding({LoadResString(1573).replace(QStringLiteral("%%"), identity.PartNumber), app::AppTitle});
            };
            // The plan is moved in, so its hooks must be complete by now; changing `plan`
            // afterwards has no effect on the job.
            CodingJob coding(link_, std::move(plan));
            CodingEnd end;
            end.owner = [this] { return boxParent(); };
            // After an error the widgets keep what the user set, and no success line is logged.
            end.ended = [&](const CodingJob&, const std::optional<QmError>& error) {
                if (error) return;
                // The module holds what was read back, which equals what was written.
                showCodingBytes(run.ci(), run.written().value(0));
                WriteLogFile(QStringLiteral("! ") + LoadResString(1570));
            };
            // Passed on as a function so that codeDevice decides when the job ends; the Read does
            // this itself, just before its box.
            end.finish = [&job] { job.finish(); };
            end.successText = LoadResString(1570) + kCrLf + kCrLf + LoadResString(1571);
            end.successTitle = windowTitle();
            end.handlerName = QStringLiteral("Cmd_Code_Click");
            end.errorTitle = RemoveMenuControlChars(Cmd_Code->text());
            codeDevice(coding, end);
        },
        JobBus::Own);
}

}  // namespace qm
