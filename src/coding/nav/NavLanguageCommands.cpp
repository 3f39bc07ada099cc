// Read Language and Code Language: the GT's three navigation languages into the lists, and the lists written
// into the GT through the coding job, read back and compared.
#include "bus/DeviceAddresses.h"
#include "frame/core/ByteText.h"
#include "bus/DiagRequests.h"
#include "bus/DeviceNames.h"
#include "bus/Reply.h"
#include "coding/CodingEnd.h"
#include "coding/nav/NavCodingWindow.h"
#include "coding/nav/NavGtDevice.h"
#include "coding/nav/NavProgressLog.h"
#include "frame/core/LogSink.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

#include <optional>

namespace qm {

namespace {

void select(QComboBox* list, int position) {
    // Position -1 is let through because it clears the selection, which is how a list shows that
    // it has no entry for its part of a slot byte.
    if (position >= -1 && position < list->count()) list->setCurrentIndex(position);
}
}  // namespace

nav::LanguageChoices NavCodingWindow::languageChoices() const {
    nav::LanguageChoices choices;
    for (int i = 0; i < nav::kLanguageSlots; ++i) choices[i] = {Cbo_Lang[i]->currentIndex(), Cbo_Gndr[i]->currentIndex()};
    return choices;
}

void NavCodingWindow::showLanguageSlots(const nav::LanguageSlots& slotBytes) {
    for (int i = 0; i < nav::kLanguageSlots; ++i) {
        const nav::LanguageChoice choice = nav::choiceFromSlotByte(slotBytes[i]);
        select(Cbo_Lang[i], choice.language);
        select(Cbo_Gndr[i], choice.gender);
    }
}

nav::LanguageSlots NavCodingWindow::checkedLanguageSlots(const QString& title) {
    const nav::LanguageChoices choices = languageChoices();
    // Null when no reading is on record, and then all three slots count as the user's and must be
    // codable.
    const nav::LanguageShown* shown = languagesShown_ ? &*languagesShown_ : nullptr;
    const int bad = nav::firstUncodableSlot(choices, shown);
    // The message counts slots from 1, so index 0 is named as 1. The refusal has to come before
    // slotsToWrite, which would raise a bare 380 for the same slot.
    if (bad >= 0) {
        // Another language than the one shown would be written: refused before anything is sent.
        refuseCoding({LoadResString(1532).replace(QStringLiteral("%%"), QString::number(bad + 1)), title});
    }
    return nav::slotsToWrite(choices, shown);
}

void NavCodingWindow::ShowLanguageCodingWarning(const QString& Title) {
    const QString text = LoadResString(1516) + kCrLf + kCrLf + LoadResString(1517) + kCrLf + LoadResString(1518) +
                         kCrLf + kCrLf + LoadResString(1519);
    // Cancel is the default button, so a stray Enter does not start a coding. An answer other than
    // OK raises the user's cancel, so a normal return means consent.
    if (MsgBoxApi(boxParent(), text, box::OkCancel | box::Exclamation | box::DefaultButton2, Title) != ResultOk)
        chain(u"ShowLanguageCodingWarning", [] { raiseError(err::UserInterrupt); });
}

void NavCodingWindow::Cmd_ReadLang_Click() {
    const QString caption = Cmd_ReadLang->text();
    runJob(&NavCodingWindow::Cmd_ReadLang_Click, u"Cmd_ReadLang", caption, [this, caption](WindowJob& job) {
        const QByteArray reply = link_.request(nav::languageReadRequest());
        CheckResponse(reply);
        const nav::LanguageReading reading = nav::languageSlotsFromReply(reply);  // a short reply changes nothing
        // The lists are set first because the record below takes its positions back from them. A
        // byte of 0x00 is recorded as {-1, 0}; while the lists stay that way, the slot counts as
        // unchanged and 0x00 is written back.
        showLanguageSlots(reading.slotBytes);
        // The slots are written back as read until the user changes their lists.
        languagesShown_ = nav::LanguageShown{reading.slotBytes, languageChoices()};
        // The job ends before the message box opens, so the box is not part of the locked time.
        job.finish();
        QString message = LoadResString(1506) + kCrLf + kCrLf + LoadResString(1507);
        if (reading.secondGroup)
            message += kCrLf + kCrLf + LoadResString(1508) + kCrLf + LoadResString(1509) + kCrLf;
        ShowInfoMsg(boxParent(), message, caption);
    });
}

// The coding is laid out as a plan of functions that hand their values on through locals:
// checkFields fills slotBytes and choices, snapshot turns slotBytes into the area to write, and
// ended records both as the new shown state once the coding has succeeded.
void NavCodingWindow::Cmd_CodeLang_Click() {
    const QString caption = Cmd_CodeLang->text();
    runJob(
        &NavCodingWindow::Cmd_CodeLang_Click, u"Cmd_CodeLang", caption,
        [this, caption](WindowJob& job) {
            // The functions of the plan and of the end capture these locals by reference. They are
            // declared before codingJob so that they outlive it.
            nav::NavProgressLog progress;
            nav::LanguageSlots slotBytes{};
            nav::LanguageChoices choices{};

            CodingJobPlan plan;
            plan.device = dev::kGt;
            plan.missingIdentity = MissingIdentity::Stop;
            plan.identityText = LoadResString(1510);
            // Taken once, before the warning; the lists stay locked until the command ends.
            plan.checkFields = [&] {
                choices = languageChoices();
                slotBytes = checkedLanguageSlots(caption);
            };
            // There is no false answer to give: Cancel leaves through the error that the warning
            // raises.
            plan.confirm = [&] {
                ShowLanguageCodingWarning(caption);
                return true;
            };
            plan.started = [&] {
                WriteLogFile(QStringLiteral("! ") + caption);
                progress.start(windowTitle() + QStringLiteral(" - ") + caption);
            };
            plan.snapshot = [&](const DeviceIdentity&) {
                // Relies on checkFields having run. Until then slotBytes holds three zeros, which
                // would be written like other slot bytes.
                CodingArea area = nav::languageArea(slotBytes);
                area.writeText = LoadResString(1511);
                // Any status is taken; only an acknowledgement goes on to the read-back.
                area.judgeWriteReply = [](const QByteArray& reply) {
                    // Returning accepts the reply. Another status throws, with a text built from
                    // the reply's own bytes, so the user sees what the GT answered.
                    const quint8 status = ByteAt(reply, 4);
                    if (status == diag::kAcknowledged) return;
                    throw QmError(0,
                                  LoadResString(1515) + kCrLf + kCrLf +
                                      getMessageName(ByteAt(reply, 1), ByteAt(reply, 3), status, false),
                                  QString());
                };
                return CodingSnapshot{{area}, {}};
            };
            plan.progress = [&](int, const QString& text) {
                // An empty text adds no line to the progress log, and the gauge is left where it
                // stands.
                if (!text.isEmpty()) progress.advance(JobProgress::kGaugeAsIs, text);
            };

            // The plan is moved into the job, so it must be complete by here; a field set on it
            // afterwards would not reach the job.
            CodingJob codingJob(link_, std::move(plan));
            CodingEnd end;
            end.owner = [this] { return boxParent(); };
            // Within this function job means the CodingJob, whose failure() is read only when
            // there is an error. It hides the WindowJob of the same name, which finish uses below.
            end.ended = [&](const CodingJob& job, const std::optional<QmError>& error) {
                if (!error) {
                    progress.passed();
                    // The written slots now count as read, so a second Code Language writes the
                    // same bytes for lists that have not been touched.
                    languagesShown_ = nav::LanguageShown{slotBytes, choices};
                } else if (!job.failure()->nothingWritten()) {
                    // After the reset, a slot whose language list has no selection is refused
                    // until an entry is chosen or Read Language has succeeded.
                    languagesShown_.reset();  // what the GT holds now is not known; a refused write changed nothing
                }
            };
            end.closeProgress = [&] { progress.close(); };
            end.progressOutlivesBox = true;
            end.finish = [&job] { job.finish(); };
            end.successText = LoadResString(1512) + kCrLf + kCrLf + LoadResString(1513) + kCrLf + kCrLf +
                              LoadResString(1514) + kCrLf;
            end.successTitle = caption;
            end.handlerName = QStringLiteral("Cmd_CodeLang");
            end.errorTitle = caption;
            // The functions in end refer to locals of this scope, so they must not be kept for use
            // after this call.
            codeDevice(codingJob, end);
        },
        JobBus::Own);
}

}  // namespace qm
