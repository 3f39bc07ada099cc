// Code Nav: the window's navigation coding written into the GT through the coding job, verified, and the
// navigation computer restarted so that it takes the new coding.
#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "coding/CodingJob.h"
#include "coding/nav/NavJobLock.h"
#include "frame/LogSink.h"
#include "frame/ProgressBarWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <optional>

namespace qm {

namespace {
const QString kBlockReadReply = QStringLiteral(
    "3B 23 3F A0 00 FF FF FF 50 58 38 31 34 35 38 22 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 62");
const QString kNumberReadReply =
    QStringLiteral("3B 11 3F A0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 B5");
const QString kWriteReply = QStringLiteral("3B 03 3F A0 A7");
const QString kRestartReply = QStringLiteral("7F 03 3F A0 E3");
constexpr int kBlockReadLength = 0x0F;
constexpr int kRestartTries = 5;
constexpr int kRestartWaitMs = 4000;

BusRequest toGt(const QByteArray& data, const QString& cannedReply) {
    return acknowledgedRequest(dev::kGt, data, cannedReply);
}

const QString kEllipsis = QStringLiteral("\u2026");

// Phase text, a blank, the step text and "…".
QString stepText(int phaseId, int stepId) {
    return LoadResString(phaseId) + u' ' + LoadResString(stepId) + kEllipsis;
}

void showProgress(int step, const QString& text) {
    // The user may have closed the progress window; the job goes on without it.
    if (!ProgressBarWindow::isShown()) return;
    ProgressBarWindow* progress = ProgressBarWindow::loaded();
    progress->ProgressBar1->setValue(step * 100 / NavCodingWindow::kNumberSteps);
    progress->label[0]->setText(text);
}

void closeProgress() {
    if (ProgressBarWindow* progress = ProgressBarWindow::loaded()) progress->Cmd_Cancel_Click();
}
}  // namespace

void NavCodingWindow::checkCodingFields() {
    const nav::NavField bad = nav::firstUncodableField(codingFields());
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
    case nav::NavField::None: break;
    }
    MsgBoxApi(this, LoadResString(1462).replace(QStringLiteral("%%"), name), box::OkOnly | box::Exclamation,
              Cmd_CodeNav->text());
    raiseError(err::UserInterrupt);
}

void NavCodingWindow::Cmd_CodeNav_Click() {
    const QString caption = Cmd_CodeNav->text();
    JobLock lock(*this);

    CodingJobPlan plan;
    plan.device = dev::kGt;
    // Nothing of a simulated GT reaches a car: the simulated job goes on without identity.
    plan.missingIdentity = MissingIdentity::GoOnIfSimulating;
    plan.identityStep = 1;
    plan.identityText = stepText(1452, 1455);
    plan.identityReply = QStringLiteral(" ");
    plan.checkFields = [this] { checkCodingFields(); };
    plan.confirm = [this, &caption] {
        return MsgBoxApi(this, LoadResString(1451), box::OkCancel | box::Exclamation | box::DefaultButton2, caption) ==
               ResultOk;
    };
    plan.started = [this, &caption] {
        WriteLogFile(QStringLiteral("! ") + caption);
        Frame2->setEnabled(false);  // the coding fields stay as written until the job ends
        ProgressBarWindow::showFor(caption, QString(), windowIcon());
    };
    int ci = 0;
    bool numbers = false;
    plan.readsBefore = [&](const DeviceIdentity& identity) {
        ci = int(ValLeadingNumber(identity.CI));
        const int navType = NavType(identity);
        numbers = navType == 2 && nav::navStatesForCi(ci).numbers;
        std::vector<CodingStep> steps;
        CodingStep block;
        block.number = 2;
        block.progressText = stepText(1452, 1456);
        block.request = toGt(nav::readCodingCommand(nav::kBlockOffset, kBlockReadLength), kBlockReadReply);
        block.received = [this, navType](const QByteArray&) { setNavType(navType); };
        steps.push_back(block);
        if (numbers) {
            const quint16 offsets[] = {nav::kSmscOffset, nav::kSmsNumberOffset, nav::kHotlineOffset};
            for (int i = 0; i < 3; ++i) {
                CodingStep read;
                read.number = 3 + i;
                read.progressText = stepText(1452, 1457 + i);
                read.request = toGt(nav::readCodingCommand(offsets[i], nav::kNumberLength), kNumberReadReply);
                steps.push_back(read);
            }
        }
        return steps;
    };
    plan.snapshot = [&](const DeviceIdentity&) {
        const nav::NavCodingFields fields = codingFields();
        CodingSnapshot snapshot;
        const auto area = [&](int index, quint16 offset, int readLength, const QByteArray& bytes) {
            CodingArea a;
            // Each area is read back before the next is written: with the numbers, the bar moves on step by step.
            a.writeStep = numbers ? 6 + 2 * index : 6;
            a.writeText = stepText(1453, 1456 + index);
            a.verifyStep = numbers ? 7 + 2 * index : 10;
            a.verifyText = stepText(1454, 1456 + index);
            a.writeCommand = nav::writeCodingCommand(offset);
            a.readBackCommand = nav::readCodingCommand(offset, readLength);
            a.bytes = bytes;
            a.writeReply = kWriteReply;
            snapshot.areas.push_back(a);
        };
        area(0, nav::kBlockOffset, kBlockReadLength, nav::makeCodeNavCmd(fields, ci));
        if (numbers) {
            area(1, nav::kSmscOffset, nav::kNumberLength, nav::paddedNumber(fields.smscCentre));
            area(2, nav::kSmsNumberOffset, nav::kNumberLength, nav::paddedNumber(fields.smsNumber));
            area(3, nav::kHotlineOffset, nav::kNumberLength, nav::paddedNumber(fields.hotline));
        }
        CodingStep restart;
        restart.number = kNumberSteps;
        restart.progressText = LoadResString(1460) + kEllipsis;
        restart.request = toGt(QByteArray("\x9F\x0C", 2), kRestartReply);
        restart.request.receiver = dev::kNavComputer;
        restart.tries = kRestartTries;
        restart.waitAfterEmptyMs = kRestartWaitMs;
        snapshot.after.push_back(restart);
        return snapshot;
    };
    plan.progress = showProgress;

    CodingJob job(link_, std::move(plan));
    const std::optional<QmError> failure = job.runCaught();
    if (failure) {
        const QString title = job.stepText().isEmpty() ? caption : caption + u' ' + job.stepText();
        runHandler(this, u"Cmd_CodeNav", title, [&] { throw *failure; });
        lock.release();
        closeProgress();
        return;
    }
    lock.release();
    runHandler(this, u"Cmd_CodeNav", caption, [&] { ShowInfoMsg(this, LoadResString(1461), caption); });
    closeProgress();
}

}  // namespace qm
