// The start-up script's name from the command line, where it is looked for, and how reading errors leave the
// table and name their file, whichever way the script was loaded.
#include "ScriptEngineBench.h"

#include "frame/core/QmError.h"
#include "scripting/ScriptLoader.h"
#include "support/ErrorMatchers.h"

#include <QDir>
#include <QTemporaryDir>

using namespace qm;

namespace {

class ScriptLoaderTest : public ::testing::Test, protected qmtest::ScriptEngineBench {};

TEST(StartupScriptName, TheWordsAfterTheSwitchUpToAClosingQuoteOrTheEnd) {
    const struct Case {
        const char* commandLine;
        const char* name;
    } cases[] = {
        {R"(-SF "My Script.qsc")", "My Script.qsc"},
        {"-sf x.qsc", "x.qsc"},
        {R"(-sd -Sf "a b.qsc" -e31)", "a b.qsc"},
        {"-SF", "_Default.qsc"},
        {"-SF   ", "_Default.qsc"},
        {"", "_Default.qsc"},
        {"-sd -e31", "_Default.qsc"},
        // An unquoted name takes the switches after it.
        {"-SF x.qsc -sd", "x.qsc -sd"},
        {"-SFx.qsc", "_Default.qsc"},
    };
    for (const Case& c : cases) EXPECT_EQ(startupScriptName(QString::fromUtf8(c.commandLine)), c.name) << c.commandLine;
}

TEST_F(ScriptLoaderTest, TheStartupScriptIsLookedForBesideTheProgramNeverInTheWorkingFolder) {
    program.writeScript("beside.qsc", "ONLOADEVENT()\nBEEP\n", false);
    program.writeScript("_Default.qsc", "ONLOADEVENT()\nBEEP\nONLOADEVENT()\nBEEP\n");
    loadStartupScript(engine, "-SF beside.qsc");
    EXPECT_EQ(engine.state().ScriptFileName(), "beside.qsc");
    EXPECT_EQ(engine.state().EventCount(), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());  // no box at start-up

    engine.clearAndUnloadScripting();
    loadStartupScript(engine, {});
    EXPECT_EQ(engine.state().ScriptFileName(), "_Default.qsc");
    EXPECT_EQ(engine.state().EventCount(), 2);

    // A script in the working folder only is not read.
    QTemporaryDir work;
    QFile dropped(work.path() + "/dropped.qsc");
    ASSERT_TRUE(dropped.open(QIODevice::WriteOnly));
    dropped.write("ONLOADEVENT()\nBEEP\n");
    dropped.close();
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    engine.clearAndUnloadScripting();
    loadStartupScript(engine, "-SF dropped.qsc");
    QDir::setCurrent(previous);
    EXPECT_EQ(engine.state().EventCount(), 0);
    EXPECT_EQ(engine.state().ScriptFileName(), QString());
}

// The box after a load counts in words that agree with the number, in the shipped English texts.
TEST_F(ScriptLoaderTest, TheLoadBoxCountsTheEventsInWordsThatAgree) {
    const struct Case {
        const char* script;
        const char* box;
    } cases[] = {
        {"! no events\n", "0 script events were loaded."},
        {"ONCOMEVENT(MSG=\"01 01\")\nBEEP\n", "1 script event was loaded."},
        {"ONCOMEVENT(MSG=\"01 01\")\nBEEP\nONCOMEVENT(MSG=\"02 02\")\nBEEP\n", "2 script events were loaded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        dialogs.messages.clear();
        QString path = program.writeScript("counted.qsc", QString::fromUtf8(c.script));
        engine.loadScriptFile(path, false);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages.first().text, c.box);
        EXPECT_EQ(dialogs.messages.first().title, app::AppTitle);
    }
}

// However a script is read, a reading error leaves no half-read table and names the file and the line.
TEST_F(ScriptLoaderTest, AReadingErrorEmptiesTheTableAndNamesTheFileAndLine) {
    const QString broken = program.writeScript("broken.qsc", "ONLOADEVENT()\nBEEP\nWAIT(0)\n");
    const auto expectNamed = [&](const QmError& e, const char* sourceStart) {
        EXPECT_EQ(e.number(), err::errScriptWaitRange);
        EXPECT_TRUE(e.description().startsWith(broken + "\r\n\r\n")) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains("Line 3:")) << e.description().toStdString();
        EXPECT_TRUE(e.source().startsWith(QLatin1String(sourceStart))) << e.source().toStdString();
        EXPECT_EQ(engine.state().EventCount(), 0);
        EXPECT_EQ(engine.state().ScriptFileName(), QString());
    };
    // Start-up.
    auto raised = qmtest::raisedBy([&] { loadStartupScript(engine, "-SF broken.qsc"); });
    ASSERT_TRUE(raised);
    expectNamed(*raised, "loadStartupScript.readScriptFile.");
    // A script's LOAD.
    program.writeScript("first.qsc", "ONCOMEVENT(MSG=\"01 01\")\nLOAD(\"broken.qsc\")\n");
    QString first = QStringLiteral("first.qsc");
    engine.loadScriptFile(first, true);
    ASSERT_EQ(engine.state().EventCount(), 1);
    raised = qmtest::raisedBy([&] { engine.executeOnEvent(script::OnComEvent, QByteArray::fromHex("0101")); });
    ASSERT_TRUE(raised);
    expectNamed(*raised, "executeOnEvent.loadNewScriptFile.readScriptFile.");
    EXPECT_FALSE(host.scripting);
    // Loading directly (the menu puts the chosen file in front itself).
    engine.loadScriptFile(first, true);
    QString name = QStringLiteral("broken.qsc");
    raised = qmtest::raisedBy([&] { engine.loadScriptFile(name, true); });
    ASSERT_TRUE(raised);
    EXPECT_TRUE(raised->source().startsWith("loadNewScriptFile.readScriptFile.")) << raised->source().toStdString();
    EXPECT_FALSE(raised->description().startsWith(broken));
    EXPECT_EQ(engine.state().EventCount(), 0);
    EXPECT_EQ(name, broken);
}

}  // namespace
