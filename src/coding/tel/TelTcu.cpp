// The telematics unit (TCU): its read run and its coding run through the coding job.
#include "bus/DiagRequests.h"
#include "bus/Identity.h"
#include "bus/Reply.h"
#include "coding/CodingEnd.h"
#include "coding/tel/TelDevices.h"
#include "coding/tel/TelTypes.h"
#include "coding/tel/TelWindow.h"
#include "frame/core/Rounding.h"
#include "frame/core/ByteText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace qm {

namespace {
const QString kTcuName = QStringLiteral("TCU");

int listValue(const QComboBox* list) { return list->currentIndex() < 0 ? 0 : clampedWhole<int>(ValLeadingNumber(list->currentText())); }

// The standard name stands in for these placeholder names.
bool isPlaceholderName(const QString& name) { return name == QStringLiteral("No Name") || name == QStringLiteral("BMW"); }
}  // namespace

tcu::TcuFields TelWindow::tcuFields() const {
    tcu::TcuFields f;
    f.unitType = telType();
    f.bluetooth = Chk_BT->isChecked();
    f.trackWidth = Txt_Trackwidth->text();
    f.wheelCircumference = Txt_WheelCirc->text();
    f.wheelbase = Txt_Wheelbase->text();
    f.driveWheels = Cbo_DriveWheels->currentIndex();
    f.sdvSteps = listValue(Cbo_SDVsteps);
    f.sdvSpeed = listValue(Cbo_SDVlevels);
    f.sdvDelay = listValue(Cbo_SDVhysterisis);
    f.vin = Txt_VIN->text();
    f.voiceRecognition = Chk_VR->isChecked();
    f.voiceLanguage = Cbo_VRlng->currentIndex();
    f.name = Txt_Name->text();
    f.emergencyNumber = Txt_EmergNbr->text();
    return f;
}

void TelWindow::checkTcuFields(const tcu::TcuFields& fields, int ci, const QString& title) {
    switch (tcu::firstUncodableField(fields, ci, tcuRead_)) {
    case tcu::TcuField::TrackWidth: refuseField(Lbl_Trackwidth->text(), fieldRule(1675), title);
    case tcu::TcuField::WheelCircumference: refuseField(Lbl_WheelCirc->text(), fieldRule(1675), title);
    case tcu::TcuField::Wheelbase: refuseField(Lbl_Wheelbase->text(), fieldRule(1675), title);
    case tcu::TcuField::DriveWheels: refuseField(Lbl_DriveWheels->text(), fieldRule(1674), title);
    case tcu::TcuField::SdvSteps: refuseField(Label4->text(), fieldRule(1674), title);
    case tcu::TcuField::SdvSpeed: refuseField(Label6->text(), fieldRule(1674), title);
    case tcu::TcuField::SdvDelay: refuseField(Label7->text(), fieldRule(1674), title);
    case tcu::TcuField::Vin: refuseField(Lbl_VIN->text(), fieldRule(1676), title);
    case tcu::TcuField::Name: refuseField(Lbl_Name->text(), fieldRule(1671, tcu::kNameLength), title);
    case tcu::TcuField::EmergencyNumber:
        refuseField(Lbl_EmergNbr->text(), fieldRule(1673, tcu::kEmergencyLength), title);
    default: return;
    }
}

QByteArray TelWindow::askAdjustmentValue(quint8 id, const QString& cannedReply) {
    // The unit answers a value it does not hold with another status: the field stays empty.
    const QByteArray reply = link_.request(tcu::adjustmentRead(id, cannedReply));
    CheckResponse(reply);
    return reply;
}

void TelWindow::read_TCU_AllSettings() {
    const QString caption = Cmd_ReadTel->text();
    runJob(&TelWindow::read_TCU_AllSettings, u"read_TCU_AllSettings", caption, [this, caption](WindowJob& job) {
        const int type = telType();
        const coding::CodingDevice& device = tcu::tcuDevice();
        const DeviceIdentity identity = getIdentity(link_, device.address, device.readCanned.identity);
        // Without an identity the block's layout is unknown: read by a guessed one, its values would be shifted.
        CheckResponse(identity.PartNumber.toLatin1());
        Txt_ID->setText(formatIdentity(identity, 0));
        const int ci = codingIndexNumber(identity);
        const tcu::TcuLayout layout = tcu::layoutFor(ci);
        // Every value is asked and checked before a field changes: a read that fails leaves the fields, and what
        // Code would write back, as they were.
        const CodingBlocks blocks = coding::readCodingBlocks(link_, device, identity, device.readCanned);
        const tcu::TcuShown shown = tcu::decodeBlock(blocks.value(tcu::kBlockValue), ci);
        const bool voice = shown.voiceRecognition.has_value();
        checkPosition(Cbo_DriveWheels, shown.driveWheels);
        if (voice) checkPosition(Cbo_VRlng, shown.voiceLanguage);
        // A value v of these lists stands at position v - 1; 0 selects nothing.
        const std::pair<QComboBox*, int> numbers[] = {{Cbo_DSP_Profile, shown.profile - 1},
                                                      {Cbo_SDVsteps, shown.sdvSteps - 1},
                                                      {Cbo_SDVlevels, shown.sdvSpeed - 1},
                                                      {Cbo_SDVhysterisis, shown.sdvDelay - 1}};
        for (const auto& [list, position] : numbers) checkPosition(list, position);
        const QByteArray mac = askAdjustmentValue(tcu::kMacId, tcu::canned::mac());
        const QByteArray name = askAdjustmentValue(tcu::kNameId, tcu::canned::name());
        const QByteArray passkey = askAdjustmentValue(tcu::kPasskeyId, tcu::canned::passkey());
        QByteArray emergency;
        if (layout.emergencyRead) {
            emergency = link_.request(tcu::emergencyRead(ci));
            CheckResponse(emergency);
        }
        const QString imeiOrEsn =
            type == tel::kTcuEsn
                ? tcu::adjustmentText(askAdjustmentValue(tcu::kEsnId, tcu::canned::esn()))
                : tcu::imeiText(tcu::adjustmentText(askAdjustmentValue(tcu::kImeiId, tcu::canned::imei())));

        Chk_BT->setChecked(shown.bluetooth);
        Txt_VIN->setText(shown.vin);
        Txt_Trackwidth->setText(QString::number(shown.trackWidth));
        Txt_WheelCirc->setText(QString::number(shown.wheelCircumference));
        Txt_Wheelbase->setText(QString::number(shown.wheelbase));
        Cbo_DriveWheels->setCurrentIndex(shown.driveWheels);
        Chk_VR->setEnabled(voice);
        Chk_VR->setChecked(voice && *shown.voiceRecognition);
        Cbo_VRlng->setEnabled(voice);
        Lbl_VRlng->setEnabled(voice);
        if (voice) Cbo_VRlng->setCurrentIndex(shown.voiceLanguage);
        for (const auto& [list, position] : numbers) list->setCurrentIndex(position);
        Txt_MAC->setText(tcu::macText(mac));
        Txt_Name->setText(tcu::adjustmentText(name));
        Txt_Passkey->setText(tcu::adjustmentText(passkey));
        Txt_EmergNbr->setEnabled(layout.emergencyRead);
        Lbl_EmergNbr->setEnabled(layout.emergencyRead);
        Txt_EmergNbr->setText(tcu::emergencyText(emergency));
        Txt_IMEI_ESN->setText(imeiOrEsn);
        tcuRead_ = tcu::TcuRead{tcuFields(), ci, tcu::adjustmentData(name),
                                layout.emergencyRead ? tcu::emergencyField(emergency) : std::nullopt};
        lastReadPartNumber_ = identity.PartNumber;

        job.finish();
        showReadDone(kTcuName, caption);
        Cmd_CodeTel->setEnabled(true);
    });
}

void TelWindow::Code_TCU_All_Settings() {
    const QString caption = Cmd_CodeTel->text();
    // The coding job takes the bus itself, once the fields have passed their checks.
    runJob(
        &TelWindow::Code_TCU_All_Settings, u"Code_TCU_All_Settings", caption,
        [this, caption](WindowJob& job) { codeTcu(job, caption); }, JobBus::Own);
}

void TelWindow::codeTcu(WindowJob& job, const QString& caption) {
    // Everything written comes from this one snapshot; only what the user changed since the read is checked.
    tcu::TcuFields fields = tcuFields();
    const auto changed = [&](tcu::TcuField field) { return tcu::changedSinceRead(fields, tcuRead_, field); };

    std::optional<QByteArray> writtenName;
    std::optional<QByteArray> writtenEmergency;
    coding::DeviceCoding run(tcu::tcuDevice(), [&](int ci, const CodingBlocks& fresh) {
        completeTcuFields(fields, caption);
        checkTcuFields(fields, ci, caption);
        // A name or an emergency number the unit did not give and the user did not type is not written.
        if (changed(tcu::TcuField::Name)) writtenName = tcu::nameBytes(fields.name);
        else if (tcuRead_) writtenName = tcuRead_->name;
        if (tcu::layoutFor(ci).emergencyWritten) {
            if (changed(tcu::TcuField::EmergencyNumber)) writtenEmergency = tcu::emergencyBytes(fields.emergencyNumber);
            else if (tcuRead_ && tcuRead_->emergency) writtenEmergency = QByteArray(1, '\x05') + *tcuRead_->emergency;
        }
        CodingBlocks written(3);
        written[tcu::kBlockValue] =
            tcu::patchBlock(fresh.value(tcu::kBlockValue).mid(tcu::layoutFor(ci).dataOffset), fields, ci, tcuRead_);
        // A value given is written even when it holds no byte.
        if (writtenName) written[tcu::kNameValue] = writtenName->isNull() ? QByteArray("", 0) : *writtenName;
        if (writtenEmergency) written[tcu::kEmergencyValue] = *writtenEmergency;
        return written;
    });
    CodingJobPlan plan = telCodingPlan(run.plan(), caption);
    plan.checkFields = [&] { checkTcuFields(fields, tcuRead_ ? tcuRead_->ci : 0, caption); };

    CodingJob coding(link_, std::move(plan));
    CodingEnd end = telCodingEnd(job, kTcuName, caption, QStringLiteral("Code_TCU_All_Settings"));
    end.ended = [&](const CodingJob&, const std::optional<QmError>& error) {
        // The unit holds what was read back: a further Code with no change writes it again.
        if (error || !tcuRead_) return;
        tcuRead_->shown = fields;
        if (writtenName) tcuRead_->name = writtenName;
        if (writtenEmergency) tcuRead_->emergency = writtenEmergency->mid(1);
    };
    codeDevice(coding, end);
}

void TelWindow::completeTcuFields(tcu::TcuFields& fields, const QString& caption) {
    const auto changed = [&](tcu::TcuField field) { return tcu::changedSinceRead(fields, tcuRead_, field); };
    // The light module's VIN stands in for a VIN the user emptied, and its last five characters for a placeholder
    // name the user typed; both are checked like typed text before anything is written.
    QString vin;
    const auto lightModuleVin = [&] {
        if (vin.isEmpty()) vin = trimBlanks(getVINfmDevice(link_, dev::kLightModule));
        return vin;
    };
    if (changed(tcu::TcuField::Vin) && trimBlanks(fields.vin).isEmpty()) {
        fields.vin = lightModuleVin();
        Txt_VIN->setText(fields.vin);
        if (!tcu::isVinText(fields.vin)) refuseField(Lbl_VIN->text(), LoadResString(1676), caption);
    }
    if (changed(tcu::TcuField::Name) && isPlaceholderName(fields.name)) {
        fields.name = tel::standardName(fields.unitType, lightModuleVin());
        Txt_Name->setText(fields.name);
    }
}

}  // namespace qm
