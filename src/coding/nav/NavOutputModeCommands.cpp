// Read Output Mode, Code Output Mode and Code Defaults: the GT's screen mode explained, and the default language
// coding (with the screen mode for an output mode) written through the coding job, each part read back.
#include "bus/DeviceAddresses.h"
#include "frame/core/ByteText.h"
#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "coding/CodingEnd.h"
#include "coding/nav/NavCodingWindow.h"
#include "coding/nav/NavGtDevice.h"
#include "coding/nav/NavOutputMode.h"
#include "coding/nav/NavProgressLog.h"
#include "frame/core/Cp1252.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <optional>

namespace qm {

namespace {
constexpr int kDefaultsTries = 5;
constexpr int kDefaultsWaitMs = 4000;
// Links the screen area's writeStep to the test in plan.progress that announces the long wait;
// both must use the same number.
constexpr int kScreenModeStep = 4;
const nav::LanguageSlots kNoLanguages{nav::kNoLanguage, nav::kNoLanguage, nav::kNoLanguage};
}  // namespace

void NavCodingWindow::Cmd_CheckScreenCoding_Click() {
    const QString caption = Cmd_CheckScreenCoding->text();
    runJob(&NavCodingWindow::Cmd_CheckScreenCoding_Click, u"Cmd_CheckScreenCoding", caption,
           [this, caption](WindowJob& job) {
               // A text of more than nine characters arrives here empty, because readScreenMode
               // discards it.
               const QString text = readScreenMode();
               job.finish();
               CheckResponse(toCp1252(text));
               MsgBoxApi(boxParent(), nav::explainScreenMode(text), box::Information, caption);
           });
}

void NavCodingWindow::Cmd_CodeOutputMode_Click() {
    // Anything but a checked first option counts as colour, so the letter is never empty on this
    // path.
    const bool mono = Opt_Output[0]->isChecked();
    const QString letter = mono ? QStringLiteral("M") : QStringLiteral("C");
    const QString option = (mono ? Opt_Output[0] : Opt_Output[1])->text();
    const QString title = Cmd_CodeOutputMode->text() + QStringLiteral(" (") + option + u')';
    runJob(
        &NavCodingWindow::Cmd_CodeOutputMode_Click, u"Cmd_CodeOutputMode", title,
        [this, letter, title](WindowJob& job) { CodeOutputModeAndDefaults(letter, title, job); }, JobBus::Own);
}

void NavCodingWindow::Cmd_Reset_Click() {
    const QString title = Cmd_Reset->text();
    // The empty letter selects the defaults alone: no screen-mode area is added and the title
    // carries no mode name.
    runJob(
        &NavCodingWindow::Cmd_Reset_Click, u"Cmd_Reset_Click", title,
        [this, title](WindowJob& job) { CodeOutputModeAndDefaults(QString(), title, job); }, JobBus::Own);
}

// Builds one plan for both commands: identities are steps 1 and 2, the default coding is step 3
// and, if a letter is given, the screen mode is step 4. The plan and end callbacks refer to locals
// of this function, so none of them may run after it returns.
void NavCodingWindow::CodeOutputModeAndDefaults(const QString& modeLetter, const QString& title, WindowJob& windowJob) {
    // The mode is taken once, before the warning; the options stay locked until the command ends.
    const QByteArray screenText = modeLetter.isEmpty() ? QByteArray() : nav::screenModeText(modeLetter.at(0));
    nav::NavProgressLog progress;

    CodingJobPlan plan;
    plan.device = dev::kGt;
    plan.missingIdentity = MissingIdentity::Stop;
    plan.identityDevice = dev::kNavComputer;
    plan.identityStep = 1;
    plan.identityText = LoadResString(1510);
    plan.furtherIdentities = {{dev::kGt, 2, LoadResString(1520)}};
    plan.confirm = [&] {
        // With the letter M the warning reads the title followed by " -> BMWM01S"; the two zero
        // bytes are cut off by screenModeName.
        ShowLanguageCodingWarning(screenText.isEmpty() ? title
                                                       : title + QStringLiteral(" -> ") + nav::screenModeName(screenText));
        return true;
    };
    plan.started = [&] { progress.start(windowTitle() + QStringLiteral(" - ") + title); };
    plan.snapshot = [&](const DeviceIdentity&) {
        CodingSnapshot snapshot;  // the screen mode is written only over a verified default coding

        CodingArea defaults = nav::languageArea(kNoLanguages);
        defaults.writeStep = 3;
        defaults.writeText = LoadResString(1511);
        defaults.writeTries = kDefaultsTries;
        defaults.writeWaitAfterEmptyMs = kDefaultsWaitMs;
        defaults.name = LoadResString(1534);
        snapshot.areas.push_back(defaults);

        if (!screenText.isEmpty()) {
            CodingArea screen = nav::screenModeArea(screenText);
            screen.writeStep = kScreenModeStep;
            screen.writeText = LoadResString(1522);
            screen.name = LoadResString(1528);
            snapshot.areas.push_back(screen);
        }
        return snapshot;
    };
    plan.progress = [&](int step, const QString& text) {
        // The wait notice goes in ahead of the write's own text, with 10000 / 1000 = 10 put in for
        // the seconds. Each advance first marks the running line as passed, so the notice also
        // completes the line before it.
        if (step == kScreenModeStep && !text.isEmpty())
            progress.advance(JobProgress::kGaugeAsIs,
                             LoadResString(1521).replace(QStringLiteral("%%"),
                                                         QString::number(nav::kScreenModeTimeoutMs / 1000)));
        // A step without text adds no line and leaves the running one open, so its passed mark
        // comes only with the next text or at the end.
        if (!text.isEmpty()) progress.advance(JobProgress::kGaugeAsIs, text);
    };

    // The plan is moved from here, so every callback and text must be set before this line.
    CodingJob job(link_, std::move(plan));
    CodingEnd end;
    end.owner = [this] { return boxParent(); };
    end.ended = [&](const CodingJob&, const std::optional<QmError>& error) {
        if (error) {
            // An interruption by the user gets no error line. Other errors are appended without
            // calling passed(), so the step that failed keeps its "…" and is not marked as passed.
            if (error->number() != err::UserInterrupt)
                progress.append(LoadResString(50) + QStringLiteral(": ") + error->description());
            return;
        }
        // Only a screen-mode write used the long wait, so only then does the log show the
        // ComTimeout setting. This opens a running step, which passed() below completes.
        if (!screenText.isEmpty())
            progress.advance(JobProgress::kGaugeAsIs,
                             LoadResString(1523).replace(QStringLiteral("%%"), QString::number(keys::ComTimeout.read())));
        // Closes the last running step before the closing lines; otherwise its passed mark would
        // be missing, since no further advance follows.
        progress.passed();
        progress.line(LoadResString(1524));
        progress.line(LoadResString(1525));
    };
    end.closeProgress = [&] { progress.close(); };
    end.progressOutlivesBox = true;
    end.finish = [&windowJob] { windowJob.finish(); };
    end.successText = LoadResString(1526) + kCrLf + kCrLf + LoadResString(1513) + kCrLf + kCrLf +
                      LoadResString(1527);
    end.successTitle = title;
    end.errorTitle = title;
    codeDevice(job, end);
}

}  // namespace qm
