// The main window's script engine in the running program: received frames reach it while Enable Scripting is
// ticked, and its frames leave through the link and come back marked as sent by the script.
#include "MainFormFixture.h"

#include "frame/core/ByteText.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"
#include "scripting/ScriptEngine.h"
#include "support/RecordingLogSink.h"
#include "support/EventWait.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

using qmtest::MainFormTest;

TEST_F(MainFormTest, ScriptFramesGoOutThroughTheLinkAndComeBackMarkedAsSentByTheScript) {
    qm::QuillmarMainForm& form = loadForm();
    qm::app::SetSimulationMode(true);
    qm::app::SetBusProtocol(qm::app::ProtocolIK);  // no protocol detection with its own frames in between
    struct Shown {
        QString hex;
        int kind;
    };
    QList<Shown> shown;
    const qm::FrameRegistration live = form.link().frameListeners().add(
        qm::FrameSlot::LiveView, {}, [&](const qm::ReceivedFrame& f) { shown.append({qm::BytesToHex(f.received), f.kind}); });
    qmtest::RecordingLogSink log;

    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/radio.qsc");
    QFile::copy(QStringLiteral(QUILLMAR_SOURCE_DIR "/tests/scripting/fixtures/radio.qsc"), path);
    form.scriptEngine().loadScriptFile(path, true);
    EXPECT_TRUE(item(QStringLiteral("mnuTSEnableScript"))->isChecked());
    EXPECT_EQ(form.panelText(2), "Scripting");

    // The load event sends the tester's frame; its echo fires the message event, which answers as the radio.
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown.size() >= 2; })) << shown.size();
    const int scriptKind = qm::qmItemMessage + qm::qmItemSentByScript;
    EXPECT_EQ(shown.at(0).hex, "3F 03 68 00 54");
    EXPECT_EQ(shown.at(0).kind, scriptKind);
    EXPECT_EQ(shown.at(1).hex, "68 03 3F A0 F4");
    EXPECT_EQ(shown.at(1).kind, scriptKind) << log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.lines.contains("3F 03 68 00 54"));
    EXPECT_TRUE(log.lines.contains("68 03 3F A0 F4"));

    // Unticked, the engine gets no frames: the tester's frame sent by hand is not answered.
    form.scriptEngine().setScriptingState(false);
    EXPECT_EQ(form.panelText(2), QString());
    shown.clear();
    form.link().comSendTxMsg(qm::HexToBytes(u"3F 03 68 00 54"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !shown.isEmpty(); }));
    qmtest::waitUntil([] { return false; }, 100);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).kind, qm::qmItemMessage);
}

TEST_F(MainFormTest, ScriptFramesLeaveOneTickApart) {
    qm::QuillmarMainForm& form = loadForm();
    qm::app::SetSimulationMode(true);
    qm::app::SetBusProtocol(qm::app::ProtocolIK);
    QList<qint64> shownAt;
    QElapsedTimer clock;
    clock.start();
    const qm::FrameRegistration live = form.link().frameListeners().add(
        qm::FrameSlot::LiveView, {}, [&](const qm::ReceivedFrame&) { shownAt.append(clock.elapsed()); });
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/two.qsc");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ONLOADEVENT()\nSEND(\"3F 03 68 00 54\")\nSEND(\"3F 03 60 00 5C\")\n");
    file.close();
    form.scriptEngine().loadScriptFile(path, true);
    ASSERT_TRUE(qmtest::waitUntil([&] { return shownAt.size() >= 2; }));
    EXPECT_GE(shownAt.at(1) - shownAt.at(0), 18);  // one 20 ms tick of the send timer, less the timer's slack
}

TEST_F(MainFormTest, ScriptLoggingSwitchesTheBusLogAsItsMenuDoes) {
    qm::QuillmarMainForm& form = loadForm();
    ASSERT_EQ(logFiles().size(), 1);
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/logging.qsc");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ONCOMEVENT(MSG=\"01 01\")\nLOGGING(ON)\nONCOMEVENT(MSG=\"02 02\")\nLOGGING(OFF)\n");
    file.close();
    form.scriptEngine().loadScriptFile(path, true);
    form.scriptEngine().executeOnEvent(qm::script::OnComEvent, QByteArray::fromHex("0101"));
    EXPECT_EQ(logFiles().size(), 1);  // already on: no new file
    form.scriptEngine().executeOnEvent(qm::script::OnComEvent, QByteArray::fromHex("0202"));
    EXPECT_FALSE(form.logChecked());
    QFile log(data_.path() + QLatin1Char('/') + logFiles().first());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("! Quillmar logging stopped by user"));
}

}  // namespace

namespace {

// With the protocol still to be found, the link's own detection requests go out between the script's frames and
// their echoes: the mark belongs to the script's frames all the same, and to nothing else.
TEST_F(MainFormTest, TheSentByScriptMarkSurvivesProtocolDetection) {
    qm::QuillmarMainForm& form = loadForm();
    qm::app::SetSimulationMode(true);
    qm::app::SetBusProtocol(qm::app::ProtocolAuto);
    QList<std::pair<QString, int>> shown;
    const qm::FrameRegistration live = form.link().frameListeners().add(
        qm::FrameSlot::LiveView, {}, [&](const qm::ReceivedFrame& f) { shown.append({qm::BytesToHex(f.received), f.kind}); });
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/radio.qsc");
    QFile::copy(QStringLiteral(QUILLMAR_SOURCE_DIR "/tests/scripting/fixtures/radio.qsc"), path);
    form.scriptEngine().loadScriptFile(path, true);
    const auto scriptFrameShown = [&](const QString& hex) {
        return std::any_of(shown.cbegin(), shown.cend(), [&](const auto& s) { return s.first == hex; });
    };
    ASSERT_TRUE(qmtest::waitUntil([&] { return scriptFrameShown("68 03 3F A0 F4"); }, 5000));
    qmtest::waitUntil([] { return false; }, 200);
    const int scriptKind = qm::qmItemMessage + qm::qmItemSentByScript;
    for (const auto& [hex, kind] : shown) {
        const bool fromScript = hex == "3F 03 68 00 54" || hex == "68 03 3F A0 F4";
        EXPECT_EQ(kind, fromScript ? scriptKind : qm::qmItemMessage) << hex.toStdString();
    }
}

}  // namespace
