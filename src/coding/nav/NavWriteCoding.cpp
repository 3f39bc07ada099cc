// Code Nav: the window's navigation coding written into the GT through the coding job, verified, and the
// navigation computer restarted so that it takes the new coding.
#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "coding/CodingJob.h"
#include "coding/nav/NavCodingWindow.h"
#include "frame/core/LogSink.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/core/Rounding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <array>
#include <optional>

namespace qm {

namespace {
// The first fifteen bytes of the simulated GT's coding: a read answers exactly the bytes asked for.
QString blockReadReply() { return nav::readBackReply(QByteArray::fromHex("00FFFFFF5058383134353822000000")); }
const QString kNumberReadReply =
    QStringLiteral("3B 11 3F A0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 B5");
constexpr int kBlockReadLength = 0x0F;
constexpr int kRestartTries = 5;
constexpr int kRestartWaitMs = 4000;

const QString kEllipsis = QStringLiteral("\u2026");
const QString kCrLf = QStringLiteral("\r\n");

// Phase text, a blank, the step text and "…".
QString stepText(int phaseId, int stepId) {
    return LoadResString(phaseId) + u' ' + LoadResString(stepId) + kEllipsis;
}

void showProgress(int step, const QString& text) {
    // The user may have closed the progress window; the job goes on without it.
    if (!ProgressBarWindow::isShown()) return;
    ProgressBarWindow* progress = ProgressBarWindow::loaded();
    progress->ProgressBar1->setValue(int(roundHalfEven(step * 100.0 / NavCodingWindow::kNumberSteps)));
    progress->label[0]->setText(text);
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

void NavCodingWindow::Cmd_CodeNav_Click() {
    const QString caption = Cmd_CodeNav->text();
    runJob(
        &NavCodingWindow::Cmd_CodeNav_Click, u"Cmd_CodeNav", caption,
        [this, caption](WindowJob& windowJob) {
            int ci = 0;
            int navType = 0;
            bool numbers = false;
            // A simulated GT gives no identity: the window keeps the kind of GT it read.
            bool keepKind = false;
            QString partNumber;
            QByteArray gtBlock;                  // the block as the GT holds it, read just before the write
            std::array<QByteArray, 3> gtNumbers;  // the numbers likewise, where they are written
            QByteArray writtenBlock;
            std::array<QByteArray, 3> writtenNumbers;

            CodingJobPlan plan;
            plan.device = dev::kGt;
            // Nothing of a simulated GT reaches a car: the simulated job goes on without identity.
            plan.missingIdentity = MissingIdentity::GoOnIfSimulating;
            plan.identityStep = 1;
            plan.identityText = stepText(1452, 1455);
            plan.identityReply = QStringLiteral(" ");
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
            plan.started = [this, &caption] {
                WriteLogFile(QStringLiteral("! ") + caption);
                ProgressBarWindow::showFor(caption, QString(), windowIcon());
            };
            plan.readsBefore = [&](const DeviceIdentity& identity) {
                ci = clampedWhole<int>(ValLeadingNumber(identity.CI));
                partNumber = identity.PartNumber;
                navType = NavType(identity);
                keepKind = partNumber.isEmpty() && link_.simulationMode() && navShown_;
                numbers = navType == 2 && nav::navStatesForCi(ci).numbers;
                std::vector<CodingStep> steps;
                CodingStep block;
                block.number = 2;
                block.progressText = stepText(1452, 1456);
                block.request = gtCodingReadRequest(nav::kBlockOffset, kBlockReadLength, blockReadReply());
                block.received = [&](const QByteArray& reply) {
                    gtBlock = nav::codingReadData(reply, kBlockReadLength);
                    if (!keepKind) showGtKind(navType, ci, numbers);
                };
                steps.push_back(block);
                if (numbers) {
                    for (int i = 0; i < 3; ++i) {
                        CodingStep read;
                        read.number = 3 + i;
                        read.progressText = stepText(1452, 1457 + i);
                        read.request =
                            gtCodingReadRequest(nav::kNumberOffsets[i], nav::kNumberLength, kNumberReadReply);
                        read.received = [&gtNumbers, i](const QByteArray& reply) {
                            gtNumbers[i] = nav::codingReadData(reply, nav::kNumberLength);
                        };
                        steps.push_back(read);
                    }
                }
                return steps;
            };
            plan.snapshot = [&](const DeviceIdentity&) {
                const nav::NavCodingFields fields = codingFields();
                // A field still showing what was read from this very GT is written back as the GT holds it.
                const bool sameGt = navShown_ && navShown_->partNumber == partNumber && navShown_->ci == ci;
                const nav::NavCodingFields* shown = sameGt ? &navShown_->fields : nullptr;
                // Only the values of the user's that this GT takes are checked.
                refuseUncodableField([&](nav::NavField f) {
                    return nav::writtenAt(f, ci, numbers) && nav::userValue(f, fields, shown);
                });
                CodingSnapshot snapshot;
                const auto area = [&](int index, quint16 offset, int readLength, const QByteArray& bytes) {
                    CodingArea a;
                    // Each area is read back before the next is written: with the numbers, the bar moves on step
                    // by step.
                    a.writeStep = numbers ? 6 + 2 * index : 6;
                    a.writeText = stepText(1453, 1456 + index);
                    a.verifyStep = numbers ? 7 + 2 * index : 10;
                    a.verifyText = stepText(1454, 1456 + index);
                    a.writeCommand = nav::writeCodingCommand(offset);
                    a.readBackCommand = nav::readCodingCommand(offset, readLength);
                    a.readBackReplyLength = readLength + 5;
                    a.bytes = bytes;
                    a.writeReply = nav::kGtAcknowledged;
                    a.name = LoadResString(1456 + index);
                    a.readBackMatches = [readLength, bytes](const QByteArray& reply) {
                        return nav::readBackHolds(reply, readLength, bytes);
                    };
                    snapshot.areas.push_back(a);
                };
                const QByteArray block =
                    nav::makeCodeNavCmd(fields, ci, {gtBlock, shown, sameGt ? navShown_->block : QByteArray()});
                writtenBlock = block;
                area(0, nav::kBlockOffset, kBlockReadLength, block);
                // The block read back is followed by the GT's bytes after it, as they were.
                snapshot.areas.back().readBackReply = nav::readBackReply(block + gtBlock.mid(block.size()));
                if (numbers) {
                    const nav::NavField fieldOf[] = {nav::NavField::SmscCentre, nav::NavField::SmsNumber,
                                                     nav::NavField::Hotline};
                    const QString texts[] = {fields.smscCentre, fields.smsNumber, fields.hotline};
                    for (int i = 0; i < 3; ++i) {
                        // A number still showing what was read is written back as those bytes.
                        const QByteArray read = shown && !navShown_->numbers[i].isEmpty() ? navShown_->numbers[i]
                                                                                           : gtNumbers[i];
                        const bool mine = nav::userValue(fieldOf[i], fields, shown);
                        writtenNumbers[i] = mine ? nav::paddedNumber(texts[i]) : read;
                        area(1 + i, nav::kNumberOffsets[i], nav::kNumberLength, writtenNumbers[i]);
                    }
                }
                CodingStep restart;
                restart.number = kNumberSteps;
                restart.progressText = LoadResString(1460) + kEllipsis;
                restart.name = LoadResString(1450);
                restart.request =
                    acknowledgedRequest(dev::kNavComputer, QByteArray("\x9F\x0C", 2), nav::kNavComputerAcknowledged);
                restart.request.replyLength = nav::kAcknowledgementLength;
                restart.tries = kRestartTries;
                restart.waitAfterEmptyMs = kRestartWaitMs;
                snapshot.after.push_back(restart);
                return snapshot;
            };
            plan.progress = showProgress;

            CodingJob codingJob(link_, std::move(plan));
            const std::optional<QmError> error = codingJob.runCaught();
            const std::optional<CodingFailure>& failure = codingJob.failure();
            // The coding is in the GT once its read-back matched; only the restart may have gone wrong after it.
            const bool verified = !error || (failure && failure->codingVerified());
            if (verified) navReadUnfinished_ = false;  // the fields show what the GT holds now
            if (verified && keepKind) {
                // The GT read holds what was written over the front of its block, and the rest as read.
                navShown_->fields = codingFields();
                navShown_->block.replace(0, int(writtenBlock.size()), writtenBlock);
            } else if (verified) {
                navShown_ = NavShown{codingFields(), writtenBlock, writtenNumbers, partNumber, ci, navType};
            } else if (codingJob.wroteAny()) navShown_.reset();  // what the GT holds now is not known
            ProgressBarWindow::closeIfLoaded();
            windowJob.finish();
            if (!error) {
                ShowInfoMsg(boxParent(), LoadResString(1461), caption);
            } else if (codingJob.refusal()) {
                showCodingRefusal(boxParent(), *codingJob.refusal());
            } else if (verified && error->number() == err::errNoResponse) {
                ShowWarningMsg(boxParent(), codingFailureText(*failure) + kCrLf + kCrLf + LoadResString(1513), caption);
            } else {
                // Once something was sent, the box says where the job stopped and what the GT holds.
                const QString title = codingJob.stepText().isEmpty() ? caption : caption + u' ' + codingJob.stepText();
                runHandler(boxParent(), u"Cmd_CodeNav", title, [&] { throw codingError(codingJob, *error); });
            }
        },
        JobBus::Own);
}

}  // namespace qm
