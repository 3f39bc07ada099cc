// The telematics unit (TCU): its read run and its coding run through the coding job.
#include "bus/DiagRequests.h"
#include "bus/Identity.h"
#include "bus/Reply.h"
#include "coding/CodingJob.h"
#include "coding/tel/TcuCodec.h"
#include "coding/tel/TelJobLock.h"
#include "coding/tel/TelTypes.h"
#include "frame/ByteText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace qm {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kTcuName = QStringLiteral("TCU");

BusRequest toTcu(quint8 receiver, const QByteArray& data, const QString& cannedReply, bool acknowledgedOnly) {
    BusRequest r = acknowledgedRequest(receiver, data, cannedReply);
    if (!acknowledgedOnly) r.replyCommand.reset();
    return r;
}

int listValue(const QComboBox* list) { return list->currentIndex() < 0 ? 0 : int(ValLeadingNumber(list->currentText())); }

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
    switch (tcu::firstUncodableField(fields, ci)) {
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

QString TelWindow::readAdjustmentValue(quint8 id, const QString& cannedReply) {
    // The unit answers a value it does not hold with another status: the field stays empty.
    const QByteArray reply = link_.request(
        toTcu(tcu::adjustmentReceiver(id), QByteArray(1, '\x40') + char(id), cannedReply, false));
    CheckResponse(reply);
    return id == tcu::kMacId ? tcu::macText(reply) : tcu::adjustmentText(reply);
}

void TelWindow::read_TCU_AllSettings() {
    const QString caption = Cmd_ReadTel->text();
    const int type = telType();
    JobLock lock(*this);
    runHandler(this, u"read_TCU_AllSettings", caption, [&] {
        const BusJob hold = link_.beginBusJob();
        const DeviceIdentity identity = getIdentity(link_, tcu::kTcu, tcu::canned::kIdentity);
        Txt_ID->setText(formatIdentity(identity, 0));
        const int ci = codingIndexNumber(identity);
        const QByteArray reply = link_.request(toTcu(tcu::kTcu, tcu::cmd::kReadBlock, tcu::canned::block(), true));
        CheckResponse(reply);
        const tcu::TcuShown shown = tcu::decodeBlock(reply.mid(4, reply.size() - 5), ci);

        Chk_BT->setChecked(shown.bluetooth);
        Txt_VIN->setText(shown.vin);
        Txt_Trackwidth->setText(QString::number(shown.trackWidth));
        Txt_WheelCirc->setText(QString::number(shown.wheelCircumference));
        Txt_Wheelbase->setText(QString::number(shown.wheelbase));
        if (shown.driveWheels >= Cbo_DriveWheels->count())
            raiseError(err::InvalidPropertyValue, QString(), Cbo_DriveWheels->objectName());
        Cbo_DriveWheels->setCurrentIndex(shown.driveWheels);
        const bool voice = shown.voiceRecognition.has_value();
        Chk_VR->setEnabled(voice);
        Chk_VR->setChecked(voice && *shown.voiceRecognition);
        Cbo_VRlng->setEnabled(voice);
        Lbl_VRlng->setEnabled(voice);
        if (voice) {
            if (shown.voiceLanguage >= Cbo_VRlng->count())
                raiseError(err::InvalidPropertyValue, QString(), Cbo_VRlng->objectName());
            Cbo_VRlng->setCurrentIndex(shown.voiceLanguage);
        }
        selectValue(Cbo_DSP_Profile, shown.profile);
        selectValue(Cbo_SDVsteps, shown.sdvSteps);
        selectValue(Cbo_SDVlevels, shown.sdvSpeed);
        selectValue(Cbo_SDVhysterisis, shown.sdvDelay);

        Txt_MAC->setText(readAdjustmentValue(tcu::kMacId, tcu::canned::mac()));
        Txt_Name->setText(readAdjustmentValue(tcu::kNameId, tcu::canned::name()));
        Txt_Passkey->setText(readAdjustmentValue(tcu::kPasskeyId, tcu::canned::passkey()));
        const tcu::TcuLayout layout = tcu::layoutFor(ci);
        Txt_EmergNbr->setEnabled(layout.emergencyRead);
        Lbl_EmergNbr->setEnabled(layout.emergencyRead);
        Txt_EmergNbr->clear();
        if (layout.emergencyRead) {
            const QByteArray emergency =
                link_.request(toTcu(tcu::kTcu, tcu::cmd::kReadEmergency, tcu::canned::emergency(), false));
            CheckResponse(emergency);
            Txt_EmergNbr->setText(tcu::emergencyText(emergency));
        }
        if (type == tel::kTcuEsn)
            Txt_IMEI_ESN->setText(readAdjustmentValue(tcu::kEsnId, tcu::canned::esn()));
        else
            Txt_IMEI_ESN->setText(tcu::imeiText(readAdjustmentValue(tcu::kImeiId, tcu::canned::imei())));
        lastReadPartNumber_ = identity.PartNumber;
        lastReadCi_ = ci;

        lock.release();
        showReadDone(kTcuName, caption);
        Cmd_CodeTel->setEnabled(true);
    });
}

void TelWindow::Code_TCU_All_Settings() {
    const QString caption = Cmd_CodeTel->text();
    JobLock lock(*this);
    // Everything written comes from this one snapshot.
    tcu::TcuFields fields = tcuFields();

    CodingJobPlan plan;
    plan.device = tcu::kTcu;
    plan.missingIdentity = MissingIdentity::Stop;
    plan.identityReply = tcu::canned::kIdentity;
    plan.checkFields = [&] { checkTcuFields(fields, lastReadCi_, caption); };
    plan.checkIdentity = [&](const DeviceIdentity& identity) {
        Txt_ID->setText(formatIdentity(identity, 0));
        checkCodedUnit(identity.PartNumber, caption);
    };
    QByteArray data;
    plan.readsBefore = [&](const DeviceIdentity&) {
        CodingStep block;
        block.request = toTcu(tcu::kTcu, tcu::cmd::kReadBlock, tcu::canned::block(), true);
        block.received = [&](const QByteArray& reply) { data = reply.mid(4, reply.size() - 5); };
        return std::vector<CodingStep>{block};
    };
    plan.snapshot = [&](const DeviceIdentity& identity) {
        const int ci = codingIndexNumber(identity);
        const tcu::TcuLayout layout = tcu::layoutFor(ci);
        // The light module's VIN stands in for an empty field, and its last five characters for a placeholder
        // name; both are checked like typed text before anything is written.
        QString vin;
        const auto lightModuleVin = [&] {
            if (vin.isEmpty()) vin = trimBlanks(getVINfmDevice(link_, dev::kLightModule));
            return vin;
        };
        if (trimBlanks(fields.vin).isEmpty()) {
            fields.vin = lightModuleVin();
            Txt_VIN->setText(fields.vin);
            if (!tcu::isVinText(fields.vin)) refuseField(Lbl_VIN->text(), LoadResString(1676), caption);
        }
        if (isPlaceholderName(fields.name)) {
            fields.name = tel::standardName(fields.unitType, lightModuleVin());
            Txt_Name->setText(fields.name);
        }
        checkTcuFields(fields, ci, caption);
        const QByteArray block = tcu::patchBlock(data.mid(layout.dataOffset), fields, ci);

        CodingSnapshot snapshot;
        CodingArea name;
        name.writeStep = 1;
        name.writeCommand = tcu::cmd::kWriteName;
        name.bytes = tcu::nameBytes(fields.name);
        name.readBackCommand = tcu::cmd::kReadName;
        // The unit may pad the name it gives back; the text up to the first NUL must be the name written.
        name.readBackMatches = [bytes = name.bytes](const QByteArray& reply) {
            return CutAtNul(reply.mid(4, reply.size() - 5)) == bytes;
        };
        name.writeReply = tcu::canned::kWriteAcknowledged;
        snapshot.areas.push_back(name);
        CodingArea coding;
        coding.writeStep = 2;
        coding.writeCommand = tcu::cmd::kWriteBlock;
        coding.bytes = layout.writeCommand.mid(1) + block;
        coding.readBackCommand = tcu::cmd::kReadBlock;
        coding.writeReply = tcu::canned::kWriteAcknowledged;
        coding.busyTries = 3;
        snapshot.areas.push_back(coding);
        if (layout.emergencyWritten) {
            CodingArea emergency;
            emergency.writeStep = 3;
            emergency.writeCommand = tcu::cmd::kWriteBlock;
            emergency.bytes = tcu::emergencyBytes(fields.emergencyNumber);
            emergency.readBackCommand = tcu::cmd::kReadEmergency;
            emergency.writeReply = tcu::canned::kEmergencyWritten;
            snapshot.areas.push_back(emergency);
        }
        return snapshot;
    };

    CodingJob job(link_, std::move(plan));
    const std::optional<QmError> failure = job.runCaught();
    lock.release();
    bool expected = false;
    if (failure) {
        runHandler(this, u"Code_TCU_All_Settings", caption, [&] { throw *failure; });
        // A unit changed part-way is never left unreported; a refused write names the unit's answer.
        if (job.wroteAny()) {
            QString text = LoadResString(1645) + kCrLf;
            if (failure->number() == 0) text += kCrLf + failure->description();
            ShowErrorMsg(this, 0, text, caption, QString(), expected);
        }
    } else {
        showCodingDone(kTcuName, caption);
    }
}

}  // namespace qm
