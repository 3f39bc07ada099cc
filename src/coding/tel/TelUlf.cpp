// The hands-free unit (ULF): its read run, its coding run through the coding job, and Bluetooth pairing.
#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Identity.h"
#include "bus/Reply.h"
#include "coding/CodingEnd.h"
#include "coding/tel/TelDevices.h"
#include "coding/tel/TelWindow.h"
#include "frame/core/Rounding.h"
#include "frame/core/ByteText.h"
#include "frame/core/LogSink.h"
#include "frame/core/ProgramState.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/widgets/ProgressLogWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <optional>

namespace qm {

namespace {
const QString kUlfName = QStringLiteral("ULF");

QByteArray askUlf(BusRequester& link, const QByteArray& data, const QString& cannedReply) {
    const QByteArray reply = link.request(ulf::ulfRequest(data, cannedReply));
    CheckResponse(reply);
    return reply;
}

// The steps a coding run reports: the identity, the voice-recognition read, each write and its read-back.
constexpr int kCodingSteps = 12;

// The VR step's lines go into the progress log, loaded but not shown: what the user sees is the progress window.
void appendProgress(const QString& text) {
    ProgressLogWindow* log = ProgressLogWindow::instance();
    log->Text->moveCursor(QTextCursor::End);
    log->Text->insertPlainText(text);
}

void closeProgress(JobProgress& progress) {
    if (ProgressLogWindow* log = ProgressLogWindow::loaded()) log->Cmd_Close_Click();
    progress.close();
}

}  // namespace

ulf::UlfFields TelWindow::ulfFields() const {
    return {Txt_Name->text(), Txt_Passkey->text(), Txt_EmergNbr->text()};
}

ControlWidgets TelWindow::ulfControls() const {
    return {{ulf::key(ulf::UlfControl::VoiceRecognition), Chk_VR},
            {ulf::key(ulf::UlfControl::SdvSteps), Cbo_SDVsteps},
            {ulf::key(ulf::UlfControl::SdvSpeed), Cbo_SDVlevels},
            {ulf::key(ulf::UlfControl::SdvDelay), Cbo_SDVhysterisis}};
}

void TelWindow::read_ULF_AllSettings() {
    const QString caption = Cmd_ReadTel->text();
    runJob(&TelWindow::read_ULF_AllSettings, u"read_ULF_AllSettings", caption, [this, caption](WindowJob& job) {
        const coding::CodingDevice& device = ulf::ulfDevice();
        const DeviceIdentity identity = getIdentity(link_, device.address, device.readCanned.identity);
        Txt_ID->setText(formatIdentity(identity, 0));
        // Every value is asked and checked before a field changes: a read that fails leaves the fields, and what
        // Code would write back, as they were.
        const CodingBlocks values = coding::readCodingBlocks(link_, device, identity, device.readCanned);
        const QByteArray& name = values[ulf::kNameValue];
        const QByteArray& passkey = values[ulf::kPasskeyValue];
        const QByteArray& emergency = values[ulf::kEmergencyValue];
        const QString nameText = ulf::replyText(name);
        const QString passkeyText = ulf::ExtractPasskey(passkey);
        const QString emergencyText = ulf::replyText(emergency);
        const CodingBlocks blocks{values[ulf::kVrValue], values[ulf::kSdvValue]};
        ControlPanel shown = panelOf(ulfControls());
        coding::showCodingMap(ulf::ulfMap(), 0, blocks, shown);
        checkShownLists(ulf::ulfMap(), blocks, shown, ulfControls());

        Txt_Name->setText(nameText);
        Txt_Passkey->setText(passkeyText);
        Txt_EmergNbr->setText(emergencyText);
        applyPanel(ulfControls(), shown);
        Cbo_VRlng->setEnabled(false);
        Cbo_VRlng->setCurrentIndex(-1);
        ulfRead_ = ulf::UlfRead{ulfFields(), ulf::valueBytes(name), ulf::valueBytes(passkey),
                                ulf::valueBytes(emergency), blocks[ulf::kSdvPlace], panelOf(ulfControls())};
        lastReadPartNumber_ = identity.PartNumber;

        job.finish();
        showReadDone(kUlfName, caption);
        Cmd_CodeTel->setEnabled(true);
    });
}

void TelWindow::Code_ULF_All_Settings() {
    const QString caption = Cmd_CodeTel->text();
    // The coding job takes the bus itself, once the fields have passed their checks.
    runJob(
        &TelWindow::Code_ULF_All_Settings, u"Code_ULF_All_Settings", caption,
        [this, caption](WindowJob& job) { codeUlf(job, caption); }, JobBus::Own);
}

void TelWindow::codeUlf(WindowJob& job, const QString& caption) {
    // Everything written comes from this one snapshot; only what the user changed since the read is checked.
    const ulf::UlfFields fields = ulfFields();
    const ControlPanel controls = panelOf(ulfControls());

    ulf::UlfWrites writes;
    coding::DeviceCoding run(ulf::ulfDevice(), [&](int, const CodingBlocks& fresh) {
        writes = ulf::writesFor(fields, controls, ulfRead_, fresh.value(ulf::kVrValue));
        return ulf::writtenBlocks(writes);
    });
    CodingJobPlan plan = telCodingPlan(run.plan(), caption);
    plan.checkFields = [&] { checkUlfFields(fields, controls, caption); };
    // From the confirmation on, the progress window shows each step; a coding under way cannot be stopped.
    const std::unique_ptr<JobProgress> progress = newJobProgress(this, windowIcon());
    plan.started = [&] { progress->start(caption, QString(), JobProgress::Cancel::Ignored); };
    int stepsBegun = 0;
    QString line;  // a step without text keeps the line of the one before
    plan.progress = [&](int step, const QString& text) {
        if (!text.isEmpty()) line = text + QChar(0x2026);
        progress->advance(std::min(100, ++stepsBegun * 100 / kCodingSteps), line);
        if (app::DebugMode && step < ulf::kReadBack && !text.isEmpty()) WriteLogFile(QStringLiteral("! ") + text);
    };
    plan.written = [&](const CodingArea& area, bool) {
        if (area.writeStep == ulf::kVoiceRecognitionStep) appendProgress(LoadResString(17) + kCrLf);
    };
    plan.echoDiffers = [&](const CodingArea& area, const QByteArray& echo) {
        if (area.writeStep != ulf::kVoiceRecognitionStep) return;
        appendProgress(QStringLiteral("Verify failled, tried to load coding ") + BytesToHex(area.bytes) +
                       QStringLiteral(", current coding response is ") + BytesToHex(echo) + kCrLf +
                       QStringLiteral("Restoring original Bluetooth VR coding...") + kCrLf);
    };

    CodingJob coding(link_, std::move(plan));
    CodingEnd end = telCodingEnd(job, kUlfName, caption, QStringLiteral("Code_ULF_All_Settings"));
    end.ended = [&](const CodingJob&, const std::optional<QmError>& error) {
        // The unit holds what was read back: a further Code with no change writes it again.
        if (!error)
            ulfRead_ = ulf::UlfRead{fields, writes.name.mid(1), writes.passkey.mid(1), writes.emergency.mid(1),
                                    writes.sdv.mid(1), controls};
    };
    end.closeProgress = [&progress] { closeProgress(*progress); };
    codeDevice(coding, end);
}

void TelWindow::checkUlfFields(const ulf::UlfFields& fields, const ControlPanel& controls, const QString& title) {
    switch (ulf::firstUncodableField(fields, controls, ulfRead_)) {
    case ulf::UlfField::None: return;
    case ulf::UlfField::Name: refuseField(Lbl_Name->text(), fieldRule(1671, ulf::kNameLength), title);
    case ulf::UlfField::Passkey: refuseField(Lbl_Passkey->text(), fieldRule(1672), title);
    case ulf::UlfField::EmergencyNumber:
        refuseField(Lbl_EmergNbr->text(), fieldRule(1673, ulf::kEmergencyLength), title);
    case ulf::UlfField::SdvSteps: refuseField(Label4->text(), fieldRule(1674), title);
    case ulf::UlfField::SdvSpeed: refuseField(Label6->text(), fieldRule(1674), title);
    case ulf::UlfField::SdvDelay: refuseField(Label7->text(), fieldRule(1674), title);
    }
}

void TelWindow::Cmd_Pairing_Click() {
    const QString caption = Cmd_Pairing->text();
    runJob(&TelWindow::Cmd_Pairing_Click, u"Cmd_Pairing_Click", caption, [this, caption](WindowJob& job) {
        const QString passkey = ulf::ExtractPasskey(askUlf(link_, ulf::cmd::kReadPasskey, ulf::canned::passkey()));
        askUlf(link_, ulf::cmd::kPairing, ulf::canned::kPairing);
        job.finish();
        const QString head = LoadResString(1625).replace(QStringLiteral("%%"), kUlfName) + kCrLf + kCrLf +
                             LoadResString(1626) + kCrLf + kCrLf;
        // The box shows the passkey; the bus log never holds it.
        ShowInfoMsg(boxParent(), head + LoadResString(1627).replace(QStringLiteral("%%"), passkey), caption,
                    head + LoadResString(1627).replace(QStringLiteral("%%"), QStringLiteral("****")));
    });
}

}  // namespace qm
