// The hands-free unit (ULF): its read run, its coding run through the coding job, and Bluetooth pairing.
#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Identity.h"
#include "bus/Reply.h"
#include "coding/CodingJob.h"
#include "coding/tel/TelJobLock.h"
#include "coding/tel/UlfCodec.h"
#include "frame/ByteText.h"
#include "frame/LogSink.h"
#include "frame/ProgramState.h"
#include "frame/ProgressLogWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <optional>

namespace qm {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kUlfName = QStringLiteral("ULF");

BusRequest toUlf(const QByteArray& data, const QString& cannedReply) {
    return acknowledgedRequest(dev::kTelephone, data, cannedReply);
}

QByteArray askUlf(BusRequester& link, const QByteArray& data, const QString& cannedReply, int minimumLength = 0) {
    const QByteArray reply = link.request(toUlf(data, cannedReply));
    CheckResponse(reply, minimumLength);
    return reply;
}

// The coding run's steps: each write, and its read-back numbered kReadBack after it.
enum UlfStep { kName = 1, kPasskey, kEmergency, kVoiceRecognition, kSdv };
constexpr int kReadBack = 10;

void appendProgress(const QString& text) {
    if (ProgressLogWindow* log = ProgressLogWindow::loaded()) {
        log->Text->moveCursor(QTextCursor::End);
        log->Text->insertPlainText(text);
    }
}

void closeProgress() {
    if (ProgressLogWindow* log = ProgressLogWindow::loaded()) log->Cmd_Close_Click();
}

int listValue(const QComboBox* list) { return list->currentIndex() < 0 ? 0 : int(ValLeadingNumber(list->currentText())); }
}  // namespace

ulf::UlfFields TelWindow::ulfFields() const {
    ulf::UlfFields f;
    f.name = Txt_Name->text();
    f.passkey = Txt_Passkey->text();
    f.emergencyNumber = Txt_EmergNbr->text();
    f.voiceRecognition = Chk_VR->isChecked();
    f.sdvSteps = listValue(Cbo_SDVsteps);
    f.sdvSpeed = listValue(Cbo_SDVlevels);
    f.sdvDelay = listValue(Cbo_SDVhysterisis);
    return f;
}

void TelWindow::read_ULF_AllSettings() {
    const QString caption = Cmd_ReadTel->text();
    JobLock lock(*this);
    runHandler(this, u"read_ULF_AllSettings", caption, [&] {
        const BusJob hold = link_.beginBusJob();
        const DeviceIdentity identity = getIdentity(link_, dev::kTelephone, ulf::canned::kIdentityRead);
        Txt_ID->setText(formatIdentity(identity, 0));
        Txt_Name->setText(ulf::replyText(askUlf(link_, ulf::cmd::kReadName, ulf::canned::name())));
        Txt_Passkey->setText(ulf::ExtractPasskey(askUlf(link_, ulf::cmd::kReadPasskey, ulf::canned::passkey())));
        Txt_EmergNbr->setText(ulf::replyText(askUlf(link_, ulf::cmd::kReadEmergency, ulf::canned::emergency())));
        const QByteArray vr = askUlf(link_, ulf::cmd::kReadVr, ulf::canned::kVrRead, 8);
        Chk_VR->setChecked(ulf::voiceRecognitionOn(vr));
        Cbo_VRlng->setEnabled(false);
        Cbo_VRlng->setCurrentIndex(-1);
        const QByteArray sdv = askUlf(link_, ulf::cmd::kReadSdv, ulf::canned::kSdv, 9);
        selectValue(Cbo_SDVsteps, ByteAt(sdv, 6));
        selectValue(Cbo_SDVlevels, ByteAt(sdv, 7));
        selectValue(Cbo_SDVhysterisis, ByteAt(sdv, 8));
        lastReadPartNumber_ = identity.PartNumber;

        lock.release();
        showReadDone(kUlfName, caption);
        Cmd_CodeTel->setEnabled(true);
    });
}

void TelWindow::Code_ULF_All_Settings() {
    const QString caption = Cmd_CodeTel->text();
    JobLock lock(*this);
    // Everything written comes from this one snapshot, checked before anything is sent.
    const ulf::UlfFields fields = ulfFields();

    CodingJobPlan plan;
    plan.device = dev::kTelephone;
    plan.missingIdentity = MissingIdentity::Stop;
    plan.identityReply = ulf::canned::kIdentityCoding;
    plan.checkFields = [&] {
        switch (ulf::firstUncodableField(fields)) {
        case ulf::UlfField::None: return;
        case ulf::UlfField::Name: refuseField(Lbl_Name->text(), fieldRule(1671, ulf::kNameLength), caption);
        case ulf::UlfField::Passkey: refuseField(Lbl_Passkey->text(), fieldRule(1672), caption);
        case ulf::UlfField::EmergencyNumber:
            refuseField(Lbl_EmergNbr->text(), fieldRule(1673, ulf::kEmergencyLength), caption);
        case ulf::UlfField::SdvSteps: refuseField(Label4->text(), fieldRule(1674), caption);
        case ulf::UlfField::SdvSpeed: refuseField(Label6->text(), fieldRule(1674), caption);
        case ulf::UlfField::SdvDelay: refuseField(Label7->text(), fieldRule(1674), caption);
        }
    };
    plan.checkIdentity = [&](const DeviceIdentity& identity) {
        Txt_ID->setText(formatIdentity(identity, 0));
        checkCodedUnit(identity.PartNumber, caption);
    };
    QByteArray oldVr;
    plan.readsBefore = [&](const DeviceIdentity&) {
        CodingStep vr;
        vr.number = kVoiceRecognition;
        vr.request = toUlf(ulf::cmd::kReadVr, ulf::canned::kVrBeforeWrite);
        vr.received = [&](const QByteArray& reply) {
            CheckResponse(reply, 9);
            oldVr = reply.mid(4, 4);
        };
        return std::vector<CodingStep>{vr};
    };
    plan.snapshot = [&](const DeviceIdentity&) {
        CodingSnapshot snapshot;
        const auto area = [&](int step, const char* what, const QByteArray& writeCommand, const QByteArray& readCommand,
                              const QByteArray& bytes) -> CodingArea& {
            CodingArea a;
            a.writeStep = step;
            a.writeText = what ? QStringLiteral("Coding ULF ") + QLatin1String(what) : QString();
            a.verifyStep = kReadBack + step;
            a.writeCommand = writeCommand;
            a.readBackCommand = readCommand;
            a.bytes = bytes;
            a.echoed = true;
            snapshot.areas.push_back(a);
            return snapshot.areas.back();
        };
        area(kName, "name", ulf::cmd::kWriteBlock, ulf::cmd::kReadName, ulf::nameBytes(fields.name));
        area(kPasskey, "passkey", ulf::cmd::kWriteValue, ulf::cmd::kReadPasskey, ulf::passkeyBytes(fields.passkey));
        area(kEmergency, nullptr, ulf::cmd::kWriteValue, ulf::cmd::kReadEmergency,
             ulf::emergencyBytes(fields.emergencyNumber));
        CodingArea& vr = area(kVoiceRecognition, "VR", ulf::cmd::kWriteBlock, ulf::cmd::kReadVr,
                              ulf::voiceRecognitionBlock(oldVr, fields.voiceRecognition));
        vr.restoreBytes = oldVr;
        area(kSdv, "SDV", ulf::cmd::kWriteBlock, ulf::cmd::kReadSdv,
             ulf::sdvBytes(fields.sdvSteps, fields.sdvSpeed, fields.sdvDelay));
        return snapshot;
    };
    plan.progress = [&](int step, const QString& text) {
        if (step == kVoiceRecognition && !text.isEmpty()) ShowProgressLog(caption);
        if (app::DebugMode && step < kReadBack && !text.isEmpty()) WriteLogFile(QStringLiteral("! ") + text);
    };
    bool vrRestored = false;  // only once the unit has echoed the old block
    plan.written = [&](const CodingArea& area, bool restore) {
        if (area.writeStep != kVoiceRecognition) return;
        vrRestored = restore;
        appendProgress(LoadResString(17) + kCrLf);
    };
    plan.echoDiffers = [&](const CodingArea& area, const QByteArray& echo) {
        if (area.writeStep != kVoiceRecognition) return;
        appendProgress(QStringLiteral("Verify failled, tried to load coding ") + BytesToHex(area.bytes) +
                       QStringLiteral(", current coding response is ") + BytesToHex(echo) + kCrLf +
                       QStringLiteral("Restoring original Bluetooth VR coding...") + kCrLf);
    };

    CodingJob job(link_, std::move(plan));
    const std::optional<QmError> failure = job.runCaught();
    lock.release();
    bool expected = false;
    if (failure) {
        if (vrRestored) {
            ShowErrorMsg(this, 0, LoadResString(1640) + kCrLf + LoadResString(1641), caption, QString(), expected);
        } else {
            runHandler(this, u"Code_ULF_All_Settings", caption, [&] { throw *failure; });
        }
        // A unit changed part-way is never left unreported.
        if (job.wroteAny()) ShowErrorMsg(this, 0, LoadResString(1645) + kCrLf, caption, QString(), expected);
    } else {
        showCodingDone(kUlfName, caption);
    }
    closeProgress();
}

void TelWindow::Cmd_Pairing_Click() {
    const QString caption = Cmd_Pairing->text();
    JobLock lock(*this);
    runHandler(this, u"Cmd_Pairing_Click", caption, [&] {
        QString passkey;
        {
            const BusJob hold = link_.beginBusJob();
            passkey = ulf::ExtractPasskey(askUlf(link_, ulf::cmd::kReadPasskey, ulf::canned::passkey()));
            askUlf(link_, ulf::cmd::kPairing, ulf::canned::kPairing);
        }
        lock.release();
        const QString head = LoadResString(1625).replace(QStringLiteral("%%"), kUlfName) + kCrLf + kCrLf +
                             LoadResString(1626) + kCrLf + kCrLf;
        // The box shows the passkey; the bus log never holds it.
        ShowInfoMsg(this, head + LoadResString(1627).replace(QStringLiteral("%%"), passkey), caption,
                    head + LoadResString(1627).replace(QStringLiteral("%%"), QStringLiteral("****")));
    });
}

}  // namespace qm
