// Code Nav: the window's navigation coding written into the GT through the coding job, verified, and the
// navigation computer restarted so that it takes the new coding.
#include "bus/DeviceAddresses.h"
#include "frame/core/ByteText.h"
#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "coding/CodingEnd.h"
#include "coding/nav/NavCodingWindow.h"
#include "coding/nav/NavGtDevice.h"
#include "frame/core/LogSink.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/core/Rounding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <optional>

namespace qm {

namespace {


// Phase text, a blank, the step text and "…".
QString stepText(int phaseId, int stepId) {
    return LoadResString(phaseId) + u' ' + LoadResString(stepId) + kEllipsis;
}

// Steps 2 to 5: the block read, then the numbers where the GT has them.
void nameReadSteps(std::vector<CodingStep>& steps) {
    for (int i = 0; i < int(steps.size()); ++i) {
        steps[i].number = 2 + i;
        steps[i].progressText = stepText(1452, 1456 + i);
    }
}

// Steps 6 to 13: each area is read back before the next is written, so with the numbers the bar moves on step by
// step; without them the block's write is step 6 and its read-back step 10. Step 14: the restart.
void nameWriteSteps(CodingSnapshot& snapshot) {
    const bool numbers = snapshot.areas.size() > 1;
    for (int i = 0; i < int(snapshot.areas.size()); ++i) {
        CodingArea& a = snapshot.areas[i];
        a.writeStep = numbers ? 6 + 2 * i : 6;
        a.writeText = stepText(1453, 1456 + i);
        a.verifyStep = numbers ? 7 + 2 * i : 10;
        a.verifyText = stepText(1454, 1456 + i);
        a.name = LoadResString(1456 + i);
    }
    CodingStep& restart = snapshot.after.front();
    restart.number = NavCodingWindow::kNumberSteps;
    restart.progressText = LoadResString(1460) + kEllipsis;
    restart.name = LoadResString(1450);
}

void showProgress(JobProgress& progress, int step, const QString& text) {
    // The progress may have been closed; the job goes on without it.
    if (progress.cancelled()) return;
    progress.advance(int(roundHalfEven(step * 100.0 / NavCodingWindow::kNumberSteps)), text);
}
}  // namespace

QWidget* NavCodingWindow::fieldControl(nav::NavField field) const {
    switch (field) {
    case nav::NavField::Region: return Cbo_Region;
    case nav::NavField::Vin: return Txt_ChassisNbr;
    case nav::NavField::Series: return Cbo_Series;
    case nav::NavField::Model: return Cbo_Model;
    case nav::NavField::Assist: return Chk_BMWassist;
    case nav::NavField::EmergencyCall: return Chk_AutoEmCall;
    case nav::NavField::ArrivalTime: return Chk_ArrivalTime;
    case nav::NavField::PositionDisplayOff: return Chk_PositionDisplayOff;
    case nav::NavField::FleetMode: return Chk_FleetMode;
    case nav::NavField::Widescreen: return Cbo_Widescreen;
    case nav::NavField::SmscCentre: return Txt_Default_SMSC_Address;
    case nav::NavField::SmsNumber: return Txt_Def_Destination_Address;
    case nav::NavField::Hotline: return Txt_Hotline;
    case nav::NavField::None: break;
    }
    return nullptr;
}

void NavCodingWindow::refuseUncodableField(const std::function<bool(nav::NavField)>& checked) {
    const nav::NavField bad = nav::firstUncodableField(codingFields(), checked);
    if (bad == nav::NavField::None) return;
    QString name;
    switch (bad) {
    case nav::NavField::Region: name = LoadResString(1404); break;
    case nav::NavField::Vin: name = LoadResString(1406); break;
    case nav::NavField::Series: name = LoadResString(1406, 3); break;
    case nav::NavField::Model: name = LoadResString(1406, 4); break;
    case nav::NavField::Widescreen: name = LoadResString(1417); break;
    case nav::NavField::SmscCentre: name = LoadResString(1410); break;
    case nav::NavField::SmsNumber: name = LoadResString(1414); break;
    case nav::NavField::Hotline: name = LoadResString(1415); break;
    default: break;  // a check box always holds a value that can be coded
    }
    refuseCoding({LoadResString(1462).replace(QStringLiteral("%%"), name), Cmd_CodeNav->text()});
}

CodingBlocks NavCodingWindow::navBlocksToWrite(const DeviceIdentity& identity, const CodingBlocks& fresh) {
    const int ci = codingIndexNumber(identity);
    const bool numbers = nav::gtHasNumbers(identity);
    const nav::NavCodingFields fields = codingFields();
    // A field still showing what was read from this very GT is written back as the GT holds it.
    const bool sameGt = navShown_ && navShown_->partNumber == identity.PartNumber && navShown_->ci == ci;
    const nav::NavCodingFields* shown = sameGt ? &navShown_->fields : nullptr;
    // Only the values of the user's that this GT takes are checked.
    refuseUncodableField([&](nav::NavField f) { return nav::writtenAt(f, ci, numbers) && nav::userValue(f, fields, shown); });
    CodingBlocks written{
        nav::makeCodeNavCmd(fields, ci, {fresh.value(nav::kGtBlock), shown, sameGt ? navShown_->block : QByteArray()})};
    if (numbers) {
        const nav::NavField fieldOf[] = {nav::NavField::SmscCentre, nav::NavField::SmsNumber, nav::NavField::Hotline};
        const QString texts[] = {fields.smscCentre, fields.smsNumber, fields.hotline};
        for (int i = 0; i < 3; ++i) {
            // A number still showing what was read is written back as those bytes.
            const QByteArray read = shown && !navShown_->numbers[i].isEmpty() ? navShown_->numbers[i]
                                                                               : fresh.value(nav::kGtFirstNumber + i);
            written.append(nav::userValue(fieldOf[i], fields, shown) ? nav::paddedNumber(texts[i]) : read);
        }
    }
    return written;
}

void NavCodingWindow::Cmd_CodeNav_Click() {
    const QString caption = Cmd_CodeNav->text();
    runJob(
        &NavCodingWindow::Cmd_CodeNav_Click, u"Cmd_CodeNav", caption,
        [this, caption](WindowJob& windowJob) {
            DeviceIdentity identity;
            // A simulated GT gives no identity: the window keeps the kind of GT it read.
            bool keepKind = false;
            coding::DeviceCoding run(nav::gtDevice(), [&](int, const CodingBlocks& fresh) {
                return navBlocksToWrite(identity, fresh);
            });
            CodingJobPlan plan = run.plan();
            // Nothing of a simulated GT reaches a car: the simulated job goes on without identity.
            plan.missingIdentity = MissingIdentity::GoOnIfSimulating;
            plan.identityText = stepText(1452, 1455);
            plan.checkFields = [this, &caption] {
                if (navReadUnfinished_) refuseCoding({LoadResString(1533), caption});
                // Before the warning: the values the user gave in the fields he can edit.
                const nav::NavCodingFields fields = codingFields();
                const nav::NavCodingFields* shown = navShown_ ? &navShown_->fields : nullptr;
                refuseUncodableField([&](nav::NavField f) {
                    return ownEnabled(fieldControl(f)) && nav::userValue(f, fields, shown);
                });
            };
            plan.confirm = [this, &caption] {
                return MsgBoxApi(boxParent(), LoadResString(1451), box::OkCancel | box::Exclamation | box::DefaultButton2,
                                 caption) == ResultOk;
            };
            const std::unique_ptr<JobProgress> progress = newJobProgress(this, windowIcon());
            plan.started = [&progress, &caption] {
                WriteLogFile(QStringLiteral("! ") + caption);
                // A coding under way cannot be stopped: the progress stays until the job closes it.
                progress->start(caption, QString(), JobProgress::Cancel::Ignored);
            };
            plan.readsBefore = [&, reads = plan.readsBefore](const DeviceIdentity& gt) {
                identity = gt;
                keepKind = gt.PartNumber.isEmpty() && link_.simulationMode() && navShown_;
                std::vector<CodingStep> steps = reads(gt);
                nameReadSteps(steps);
                // The block read tells the kind of GT.
                steps.front().received = [&, received = steps.front().received](const QByteArray& reply) {
                    received(reply);
                    if (!keepKind) showGtKind(NavType(identity), codingIndexNumber(identity), nav::gtHasNumbers(identity));
                };
                return steps;
            };
            plan.snapshot = [&, take = plan.snapshot](const DeviceIdentity& gt) {
                CodingSnapshot snapshot = take(gt);
                nameWriteSteps(snapshot);
                // The block read back is followed by the GT's bytes after it, as they were.
                const QByteArray block = run.written().value(nav::kGtBlock);
                snapshot.areas.front().readBackReply =
                    nav::readBackReply(block + run.fresh().value(nav::kGtBlock).mid(block.size()));
                return snapshot;
            };
            plan.progress = [&progress](int step, const QString& text) { showProgress(*progress, step, text); };

            CodingJob codingJob(link_, std::move(plan));
            CodingEnd end;
            end.owner = [this] { return boxParent(); };
            end.ended = [&](const CodingJob& job, const std::optional<QmError>& error) {
                // The coding is in the GT once its read-back matched; only the restart may have gone wrong after it.
                if (!error || (job.failure() && job.failure()->codingVerified()))
                    rememberNavWritten(identity, run.written(), keepKind);
                else if (job.wroteAny())
                    navShown_.reset();  // what the GT holds now is not known
            };
            end.closeProgress = [&progress] { progress->close(); };
            end.finish = [&windowJob] { windowJob.finish(); };
            end.successText = LoadResString(1461);
            end.successTitle = caption;
            end.handlerName = QStringLiteral("Cmd_CodeNav");
            end.errorTitle = caption;
            end.unansweredAfterWrites = LoadResString(1513);
            codeDevice(codingJob, end);
        },
        JobBus::Own);
}

void NavCodingWindow::rememberNavWritten(const DeviceIdentity& identity, const CodingBlocks& written, bool keepKind) {
    navReadUnfinished_ = false;  // the fields show what the GT holds now
    const QByteArray block = written.value(nav::kGtBlock);
    if (keepKind) {
        // The GT read holds what was written over the front of its block, and the rest as read.
        navShown_->fields = codingFields();
        navShown_->block.replace(0, int(block.size()), block);
        return;
    }
    std::array<QByteArray, 3> numbers;
    for (int i = 0; i < 3; ++i) numbers[i] = written.value(nav::kGtFirstNumber + i);
    navShown_ = NavShown{codingFields(), block, numbers, identity.PartNumber, codingIndexNumber(identity),
                         NavType(identity)};
}

}  // namespace qm
