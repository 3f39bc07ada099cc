// Every coding window's Code, stopped at each point where its job can stop: the one box that ends it (title, text,
// what it says the device holds) and whether Code can be used again.
#include "coding/lcm/LcmWindow.h"
#include "coding/nav/NavCodingWindow.h"
#include "coding/radio/RadWindow.h"
#include "coding/tel/TelWindow.h"
#include "coding/tv/TvWindow.h"
#include "bus/DiagRequests.h"
#include "frame/core/Language.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/widgets/ProgressLogWindow.h"
#include "support/CancelAtFirstAdvance.h"
#include "support/FakeWindowHost.h"
#include "support/Frames.h"
#include "support/WindowBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <map>

using namespace qm;

namespace {

// The stops stand in the order a job reaches them: before the first write, at a write, at the
// read-back, and at a step that follows the verified writes.
enum class Stop { RefusedBeforeWriting, WriteRefused, WriteUnanswered, ReadBackDiffers, AfterWritesUnanswered };

const char* stopName(Stop s) {
    switch (s) {
    case Stop::RefusedBeforeWriting: return "refused before writing";
    case Stop::WriteRefused: return "write refused";
    case Stop::WriteUnanswered: return "write unanswered";
    case Stop::ReadBackDiffers: return "read-back differs";
    case Stop::AfterWritesUnanswered: return "step after the writes unanswered";
    }
    // Each enumerator returns above; this covers a value outside the list, which the type could
    // still hold.
    return "";
}

// A coding window as the table drives it.
struct CodingWindow {
    const char* name;
    // Compared with the paths found by the source scan in the last test, so it must be relative to
    // src/ and written with forward slashes.
    const char* source;                    // the file of src/ whose codeDevice call ends its Code
    QList<quint8> writeCommands;           // the first byte of every request that writes
    std::function<void()> prepare;         // a Read and the fields that make Code write
    // Runs after prepare, on the state the Read left. It may be null for a window that has no row
    // with RefusedBeforeWriting.
    std::function<void()> refuse;          // a field or state that Code refuses before writing
    std::function<void()> code;            // Code clicked
    std::function<QPushButton*()> button;  // Code
    std::function<void()> unload;
    // Counted over the whole reply frame. The default -2 is the last byte before the checksum.
    int changedByte = -2;  // the byte of the first read-back that differs (from the end when negative)
};

class CodingWindowEnd : public qmtest::WindowBench {
protected:
    CodingWindowEnd() {
        link.simulating = true;  // canned replies, unless a row answers
        dialogs.questionsAnswerNo = true;
    }
    ~CodingWindowEnd() override {
        // Also closes what a test left open when an ASSERT ended it early, while the link and the
        // dialogs of the fixture still exist.
        for (const CodingWindow& w : windows()) w.unload();
    }
    template <class W>
    static void unload() {
        // Deleting a null pointer does nothing, so this works whichever of the three windows are
        // open.
        delete W::loaded();
        delete ProgressBarWindow::loaded();
        delete ProgressLogWindow::loaded();
        // Objects released with deleteLater go only when their event is delivered. Delivering it
        // here keeps leftovers of one row out of the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    qmtest::FakeWindowHost host;

    std::vector<CodingWindow> windows() {
        // The accessors fetch the window at each call and hold no pointer, because the windows are
        // unloaded and opened again between rows.
        const auto lcm = [] { return LcmWindow::instance(); };
        const auto rad = [] { return RadWindow::instance(); };
        const auto tv = [] { return TvWindow::instance(); };
        const auto nav = [] { return NavCodingWindow::instance(); };
        const auto tel = [] { return TelWindow::instance(); };
        // Queued by the code step right before the click, since the table test empties the answers
        // before it calls prepare.
        const auto ok = [this] { dialogs.answers.enqueue(ResultOk); };  // the warnings before a GT's coding
        return {
            {"light module", "coding/lcm/LcmCode.cpp", {0x09}, [=] { lcm()->Cmd_Read_Click(); },
             [=] {
                 // Set enabled by hand, so the row does not depend on whether the Read left the
                 // field usable.
                 lcm()->Txt_FLdimmingValue->setEnabled(true);
                 lcm()->Txt_FLdimmingValue->setText(QStringLiteral("-5"));
                 // setText does not emit textEdited, which Qt reserves for typing by the user, so
                 // the edit is announced by hand.
                 emit lcm()->Txt_FLdimmingValue->textEdited(QStringLiteral("-5"));
             },
             [=] { lcm()->Cmd_Code_Click(); }, [=] { return lcm()->Cmd_Code; }, &unload<LcmWindow>},
            {"radio", "coding/radio/RadWindow.cpp", {0x09}, [=] { rad()->Cmd_Read_Click(); },
             [=, this] {
                 // On a real bus, another radio than the one read.
                 link.simulating = false;
                 // The length byte 0x11 is 17, the bytes from 0x3F to the checksum. These replies
                 // stand in for the canned ones only during this Code; the next row turns
                 // simulating on again.
                 link.replies = {qmtest::hexBytes("68 11 3F A0 86 93 79 10 03 02 32 12 05 04 20 88 30 31 13"),
                                 qmtest::hexBytes("68 08 3F A0 58 00 00 00 01 A6")};
             },
             [=] { rad()->Cmd_Code_Click(); }, [=] { return rad()->Cmd_Code; }, &unload<RadWindow>},
            {"TV module", "coding/tv/TvWindow.cpp", {diag::kWriteMemory}, [=] { tv()->Cmd_Read_Click(); },
             [] { unload<TvWindow>(); },
             [=] { tv()->Cmd_Code_Click(); }, [=] { return tv()->Cmd_Code; }, &unload<TvWindow>},
            {"navigation", "coding/nav/NavWriteCoding.cpp", {0x09}, [=] { nav()->Cmd_ReadNav_Click(); },
             [=] { nav()->Txt_ChassisNbr->setText(QStringLiteral("WB!")); },
             [=] {
                 ok();
                 nav()->Cmd_CodeNav_Click();
             },
             [=] { return nav()->Cmd_CodeNav; }, &unload<NavCodingWindow>, 6},
            {"navigation languages", "coding/nav/NavLanguageCommands.cpp", {0x07},
             [=] { nav()->Cmd_ReadLang_Click(); },
             [=] { nav()->Cbo_Gndr[0]->setCurrentIndex(-1); },
             [=] {
                 ok();
                 nav()->Cmd_CodeLang_Click();
             },
             [=] { return nav()->Cmd_CodeLang; }, &unload<NavCodingWindow>, 6},
            {"navigation output mode", "coding/nav/NavOutputModeCommands.cpp", {0x07, 0x10},
             [=] {
                 // No Read is needed here: the navigation type and the chosen output are enough
                 // for Code to write. Output 0 is the one the expected titles call Mono.
                 nav()->setNavType(2);
                 nav()->Opt_Output[0]->setChecked(true);
             },
             nullptr,
             [=] {
                 ok();
                 nav()->Cmd_CodeOutputMode_Click();
             },
             [=] { return nav()->Cmd_CodeOutputMode; }, &unload<NavCodingWindow>, 6},
            {"telephone TCU", "coding/tel/TelTcu.cpp", {0x09, 0x1C, 0x41},
             [=] {
                 // The type must be set first, as both the Read and the Code button of this window
                 // serve more than one telephone: 3 leads to the TCU here and 1 to the ULF below.
                 tel()->setTelType(3);
                 tel()->read_TCU_AllSettings();
                 // The name is the value that the rows of the unanswered write and the differing
                 // read-back expect to see named in the box.
                 tel()->Txt_Name->setText(QStringLiteral("TCU 1"));
             },
             [=] { tel()->Txt_Trackwidth->setText(QStringLiteral("x")); }, [=] { tel()->Cmd_CodeTel_Click(); },
             [=] { return tel()->Cmd_CodeTel; }, &unload<TelWindow>},
            {"telephone ULF", "coding/tel/TelUlf.cpp", {0x09, 0x1C, 0x41},
             [=] {
                 tel()->setTelType(1);
                 tel()->read_ULF_AllSettings();
                 tel()->Txt_Name->setText(QStringLiteral("BMW 12345"));
             },
             [=] { tel()->Txt_Passkey->setText(QStringLiteral("12ab")); }, [=] { tel()->Cmd_CodeTel_Click(); },
             [=] { return tel()->Cmd_CodeTel; }, &unload<TelWindow>},
        };
    }

    // Answers the requests of `window`'s Code so that its job stops at `stop`.
    void stopAt(const CodingWindow& window, Stop stop) {
        // Copied because the link keeps the lambda after this method has returned.
        const QList<quint8> writes = window.writeCommands;
        const int changed = window.changedByte;
        // The two flags live in the lambda and carry over from one request to the next, so each
        // call of stopAt starts a new sequence. Returning nullopt leaves a request to its canned
        // reply, while an empty array is an answer and means that the device stayed silent.
        link.answer = [writes, changed, stop, wrote = false, altered = false](const BusRequest& r) mutable
            -> std::optional<QByteArray> {
            // The size is checked first, since a request without data has no first byte to
            // compare.
            const bool write = !r.data.isEmpty() && writes.contains(quint8(r.data[0]));
            switch (stop) {
            case Stop::WriteRefused:
                // The answer comes from the unit the request was sent to, with status 0xA2 in
                // place of the acknowledging 0xA0.
                if (write) return qmtest::replyToTester(r.receiver, 0xA2);
                break;
            case Stop::WriteUnanswered:
                if (write) return QByteArray();
                break;
            case Stop::ReadBackDiffers:
                // Reads before the first write pass unchanged; they belong to Code's preparation
                // and not to its verification.
                if (write) wrote = true;
                else if (wrote && !altered) {
                    // The first read-back, with one byte of the data written changed.
                    altered = true;
                    // The canned reply of this request is the base, so the frame differs from a
                    // good one only in the byte changed below.
                    QByteArray reply = HexToBytes(r.simulatedReply);
                    // For a reply of ten bytes, -2 gives index 8, the last data byte; the GT rows
                    // use index 6 from the front.
                    const int at = changed < 0 ? int(reply.size()) + changed : changed;
                    // Flipping one bit changes the byte whatever its value, which writing a fixed
                    // value would not ensure.
                    reply[at] = char(reply[at] ^ 0x01);
                    // With a stale checksum the frame itself would be faulty, and the job would
                    // not get as far as comparing the data.
                    return qmtest::withFreshChecksum(reply);
                }
                break;
            case Stop::AfterWritesUnanswered:
                // Only this one request goes unanswered. The writes and their read-backs succeed,
                // so the job fails when the coding is already in the device.
                if (r.receiver == 0x7F && r.data.startsWith(QByteArray("\x9F", 1))) return QByteArray();
                break;
            case Stop::RefusedBeforeWriting: break;
            }
            return std::nullopt;
        };
    }
};

struct Row {
    // An index, so the rows depend on the order of that list: a window inserted in the middle
    // shifts the numbers after it.
    int window;  // in CodingWindowEnd::windows()
    Stop stop;
    const char* title;
    QString textStart;
    int holds;             // the line that says what the device holds (1680, 1683, 1686); 0: none
    QString area;          // the area or step it names
    bool codeEnabled;      // Code usable afterwards
    bool progressAtBox;    // the job's progress still shown while the box is
};

// Puts the name in place of the %% of a text; without a name the marker is just removed.
QString line(int id, const QString& name = {}) { return LoadResString(id).replace(QStringLiteral("%%"), name); }

TEST_F(CodingWindowEnd, EveryCodingWindowEndsInOneBoxThatSaysWhatTheDeviceHolds) {
    const QString noResponse = QStringLiteral("No response from the device.");
    const QString differs = QStringLiteral("Verification failed: the data read back differ from the data written.");
    const QString rejected = QStringLiteral("Diagnostic command rejected");
    const QString theCoding = LoadResString(1689);
    const QString nameValue = QStringLiteral("\"Name\"");
    const QString gtBlock = LoadResString(1456);
    const QString defaultCoding = LoadResString(1534);
    using enum Stop;
    const Row rows[] = {
        {0, RefusedBeforeWriting, "Code", LoadResString(1322), 0, {}, true, false},
        {0, WriteRefused, "Code", QStringLiteral("The light module answered the coding with status 0xA2."), 1680, {},
         false, false},
        {0, WriteUnanswered, "Code - Error", noResponse, 1683, QStringLiteral("Coding block 0"), false, false},
        {0, ReadBackDiffers, "Code - Error", differs, 1683, QStringLiteral("Coding block 0"), false, false},

        {1, RefusedBeforeWriting, "Quillmar", LoadResString(68), 0, {}, false, false},
        // The radio's own refusal says that nothing was changed.
        {1, WriteRefused, "Code - Error", QStringLiteral("The radio answered the coding with status 0xA2."), 0, {}, false,
         false},
        {1, WriteUnanswered, "Code - Error", noResponse, 1683, theCoding, false, false},
        {1, ReadBackDiffers, "Code - Error", differs, 1683, theCoding, false, false},

        {2, RefusedBeforeWriting, "Quillmar", LoadResString(1572), 0, {}, false, false},
        {2, WriteRefused, "Code TV", rejected, 1680, {}, true, false},
        {2, WriteUnanswered, "Code TV - Error", noResponse, 1683, theCoding, true, false},
        {2, ReadBackDiffers, "Code TV - Error", differs, 1683, theCoding, true, false},

        {3, RefusedBeforeWriting, "Code Nav", QStringLiteral("\"VIN\" cannot be coded."), 0, {}, true, false},
        {3, WriteRefused, "Code Nav", rejected, 1680, {}, true, false},
        {3, WriteUnanswered, "Code Nav - Error", noResponse, 1683, gtBlock, true, false},
        {3, ReadBackDiffers, "Code Nav - Error", differs, 1683, gtBlock, true, false},
        // The coding is in the GT: a warning, titled with the button.
        {3, AfterWritesUnanswered, "Code Nav", line(1686, LoadResString(1450)), 1686, LoadResString(1450), true,
         false},

        // The language and screen-mode writes keep the progress log open over their box, which says what the GT
        // holds as every coding's does.
        {4, RefusedBeforeWriting, "Code Language", QStringLiteral("Language 1 cannot be coded"), 0, {}, true, false},
        {4, WriteRefused, "Code Language", LoadResString(1515), 1680, {}, true, true},
        {4, WriteUnanswered, "Code Language - Error", noResponse, 1683, theCoding, true, true},
        {4, ReadBackDiffers, "Code Language - Error", differs, 1683, theCoding, true, true},

        {5, WriteRefused, "Code Output Mode (Mono)", rejected, 1680, {}, true, true},
        {5, WriteUnanswered, "Code Output Mode (Mono) - Error", noResponse, 1683, defaultCoding, true, true},
        {5, ReadBackDiffers, "Code Output Mode (Mono) - Error", differs, 1683, defaultCoding, true, true},

        {6, RefusedBeforeWriting, "Code TCU", QStringLiteral("\"Track width\" cannot be coded"), 0, {}, true, false},
        {6, WriteRefused, "Code TCU", rejected, 1680, {}, true, false},
        {6, WriteUnanswered, "Code TCU - Error", noResponse, 1683, nameValue, true, false},
        {6, ReadBackDiffers, "Code TCU - Error", differs, 1683, nameValue, true, false},

        {7, RefusedBeforeWriting, "Code ULF", QStringLiteral("\"Passkey\" cannot be coded"), 0, {}, true, false},
        {7, WriteRefused, "Code ULF", rejected, 1680, {}, true, false},
        {7, WriteUnanswered, "Code ULF - Error", noResponse, 1683, nameValue, true, false},
        {7, ReadBackDiffers, "Code ULF - Error", differs, 1683, nameValue, true, false},
    };
    const std::vector<CodingWindow> all = windows();
    bool progressAtBox = false;
    // Runs while a box is being shown, the only moment at which progress behind it can be seen.
    // Each message overwrites the value, so the one left belongs to the last box.
    dialogs.onMessage = [&](const qmtest::RecordingDialogs::Message&) {
        const ProgressLogWindow* log = ProgressLogWindow::loaded();
        progressAtBox = ProgressBarWindow::isShown() || (log && log->isVisible());
    };
    for (const Row& row : rows) {
        const CodingWindow& w = all[row.window];
        SCOPED_TRACE(std::string(w.name) + ", " + stopName(row.stop));
        // Everything a previous row may have changed is reset before prepare, whose Read needs the
        // canned replies and no interference from an old answer function.
        link.simulating = true;
        link.answer = nullptr;
        link.replies.clear();
        dialogs.answers.clear();
        w.prepare();
        // Called only after prepare, so that its requests neither fail nor count as the write or
        // read-back that stopAt waits for.
        if (row.stop == RefusedBeforeWriting) w.refuse();
        else stopAt(w, row.stop);
        // Drops the messages and requests of prepare, so the checks below see those of Code alone.
        dialogs.messages.clear();
        link.requests.clear();
        w.code();

        int writes = 0;
        for (const BusRequest& r : link.requests) writes += !r.data.isEmpty() && w.writeCommands.contains(quint8(r.data[0]));
        // Checked in both directions: a refusal must come before any write, and each other stop
        // must have sent at least one.
        EXPECT_EQ(writes == 0, row.stop == RefusedBeforeWriting);
        // The GT's codings ask first; the box that ends the job comes last.
        ASSERT_FALSE(dialogs.messages.isEmpty());
        const auto& box = dialogs.messages.last();
        EXPECT_EQ(box.title, QString::fromUtf8(row.title));
        EXPECT_TRUE(box.text.startsWith(row.textStart)) << box.text.toStdString();
        // Besides the expected line, none of the others may appear, as two of them together would
        // contradict each other. With holds 0, all six must be absent.
        for (int holds : {1680, 1683, 1684, 1685, 1686, 1687}) {
            if (holds == row.holds) {
                EXPECT_TRUE(box.text.contains(line(holds, row.area))) << box.text.toStdString();
                continue;
            }
            // The line, whatever it names.
            const QString other = LoadResString(holds);
            // The name filled in is unknown here, so the text is compared by its parts before and
            // after the %%. A line without the marker gives the whole text and an empty rest,
            // which every text contains, so the check then covers the full line.
            const QString before = other.section(QStringLiteral("%%"), 0, 0);
            const QString after = other.section(QStringLiteral("%%"), 1);
            EXPECT_FALSE(box.text.contains(before) && box.text.contains(after)) << holds << ": " << box.text.toStdString();
        }
        EXPECT_EQ(progressAtBox, row.progressAtBox);
        // Both kinds of progress must be gone once Code returns, even in the rows that keep the
        // log open behind the box.
        EXPECT_FALSE(ProgressBarWindow::isShown() || ProgressLogWindow::loaded()) << "no progress left after the box";
        // Must come before the unload, since the state belongs to the window in which Code ran.
        EXPECT_EQ(w.button()->isEnabled(), row.codeEnabled);
        w.unload();
    }
}

// While a coding is written, Cancel does nothing: pressed at the first advance of Code Nav or Code ULF, the coding
// is written and verified whole and the box that follows is the success box.
TEST_F(CodingWindowEnd, CancelDoesNothingWhileACodingIsWritten) {
    // Must outlive the jobs below, whose functions hold references to its elements.
    const std::vector<CodingWindow> all = windows();
    using Outcome = qmtest::CancelAtFirstAdvance::Outcome;
    // Builds the run function of one job: a Read, then Code, with the checks that follow it. It is
    // called later, by expectCancelAtFirstAdvance.
    const auto coded = [&](const CodingWindow& w) {
        return [&w, this](qmtest::RecordingProgress&, const std::function<void()>&) {
            link.simulating = true;
            w.prepare();
            // Leaves only Code's requests to count.
            link.requests.clear();
            w.code();
            int writes = 0;
            for (const BusRequest& r : link.requests)
                writes += !r.data.isEmpty() && w.writeCommands.contains(quint8(r.data[0]));
            // Without this check, a Code that found nothing to write could pass as one that Cancel
            // did not stop.
            EXPECT_GT(writes, 0);
            EXPECT_TRUE(w.button()->isEnabled());
        };
    };
    // The ULF's success text contains a name, so only the part before its %% is expected.
    const qmtest::CancelAtFirstAdvance jobs[] = {
        {.job = "Code Nav", .run = coded(all[3]), .box = LoadResString(1461), .boxStyle = box::Information,
         .outcome = Outcome::CannotCancel},
        {.job = "Code ULF", .run = coded(all[7]), .box = LoadResString(1636).section(QStringLiteral("%%"), 0, 0),
         .boxStyle = box::Information, .outcome = Outcome::CannotCancel},
    };
    for (const qmtest::CancelAtFirstAdvance& job : jobs) {
        expectCancelAtFirstAdvance(job, dialogs);
        // The first job is window 3 and the second is window 7, matching the order of the array
        // above.
        all[&job == &jobs[0] ? 3 : 7].unload();
    }
}

// Every Code of the program ends through codeDevice: each call of it in src/ is a window's of the table above, so
// a coding window added without its row fails here.
TEST_F(CodingWindowEnd, EveryCallOfTheCommonEndingHasItsRow) {
    const QDir sources(QStringLiteral(QUILLMAR_SOURCE_DIR "/src"));
    // A plain text search: the word boundary keeps out longer names that end in codeDevice, but a
    // mention in a comment followed by a bracket would count too.
    static const QRegularExpression call(QStringLiteral("\\bcodeDevice\\("));
    std::map<QString, int> calls;
    QDirIterator files(sources.path(), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        int count = 0;
        for (auto found = call.globalMatch(QString::fromUtf8(file.readAll())); found.hasNext(); found.next()) ++count;
        // Files without a call get no entry, because an entry of 0 would make the maps differ.
        if (count > 0) calls[sources.relativeFilePath(file.fileName())] = count;
    }
    // The definition matches the pattern as well and has no row, so its file is taken out. The
    // check on the number erased fails if the definition is no longer found there.
    ASSERT_EQ(calls.erase(QStringLiteral("coding/CodingEnd.cpp")), 1u) << "its definition";
    std::map<QString, int> rows;
    for (const CodingWindow& w : windows()) ++rows[QString::fromLatin1(w.source)];
    // The counts are compared along with the paths, so a second call in a file that already has a
    // row needs a row of its own.
    EXPECT_EQ(calls, rows);
}

}  // namespace
