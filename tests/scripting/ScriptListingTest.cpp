// The listings of the loaded script: the plain text and the coloured pieces, from small event tables, and the
// coloured form written into a text box as plain text.
#include "ScriptTestSupport.h"

#include "scripting/ScriptListing.h"
#include "scripting/ScriptParser.h"

#include <QPlainTextEdit>
#include <QTextBlock>

using namespace qm;

namespace {

QString colourTag(const QColor& c) {
    if (c == listing::Green) return QStringLiteral("[G]");
    if (c == listing::Black) return QStringLiteral("[K]");
    if (c == listing::Navy) return QStringLiteral("[N]");
    if (c == listing::Maroon) return QStringLiteral("[M]");
    return QStringLiteral("[?%1]").arg(c.name());
}

// Runs of one colour as "[tag]text", so a case does not depend on how the text was cut into pieces.
QString runs(const QList<std::pair<QString, QColor>>& pieces) {
    QString out;
    QColor current;
    bool first = true;
    for (const auto& [text, colour] : pieces) {
        if (first || colour != current) out += colourTag(colour);
        out += text;
        current = colour;
        first = false;
    }
    return out;
}

QString runs(const QList<ListingPiece>& pieces) {
    QList<std::pair<QString, QColor>> plain;
    for (const ListingPiece& p : pieces) plain.append({p.text, p.colour});
    return runs(plain);
}

QString header(const QString& name, int count) {
    return QStringLiteral("Script file:\t%1\r\nEvents:\t%2\r\n").arg(name).arg(count) + QString(50, u'-') +
           QStringLiteral("\r\n");
}

class ScriptListingTest : public ::testing::Test {
protected:
    ScriptState read(const QString& script) {
        ScriptState state;
        ScriptParser(state).readLines(script.split(QLatin1Char('\n')), false);
        state.ScriptName = QStringLiteral("x.qsc");
        return state;
    }
    qmtest::ScriptProgramDir program;  // the shipped English texts
};

TEST_F(ScriptListingTest, EventTablesListedPlainAndInColour) {
    program.writeScript(QStringLiteral("other.qsc"), QStringLiteral("STOP\n"));
    const struct Case {
        const char* script;
        int events;
        const char* plain;
        const char* coloured;
    } cases[] = {
        {"ONCOMEVENT(MSG=\"80 04 BF 11 01 2B\")\nSEND(\"68 03 3F A0 F4\")\nWAIT(100)", 1,
         "1:\tOnComEvent(Msg=\"80 04 BF 11 01 2B\")  Send(\"68 03 3F A0 F4\")  Wait(100)\r\n",
         "[K]1:\t[N]OnComEvent([K]\"80 04 BF 11 01 2B\"[N])[K]  [N]Send([K]68 03 3F A0 F4[N])[K]  [N]Wait([K]100[N])"
         "[K]\r\n"},
        // Plain lists every event as a message event with its filters of 0, and has no form for TIMER.
        {"ONTMREVENT(1)\nTIMER(ON, INDEX=1, INTERVAL=500)\nWAIT(50)", 1,
         "1:\tOnComEvent(Srce=\"00\", Dest=\"00\", Cmd=\"00\")  Unknown!(\"1\t500\t-1\")  Wait(50)\r\n",
         "[K]1:\t[N]OnTmrEvent([K]1[N])[K]  [N]Timer([K]1, 500, -1[N])[K]  [N]Wait([K]50[N])[K]\r\n"},
        // Each event shows its own filters only.
        {"ONCOMEVENT(SRCE=68, DEST=3BH)\nSTOP\nONCOMEVENT(SRCE=3F)\nBEEP", 2,
         "1:\tOnComEvent(Srce=\"68\", Dest=\"3B\")  Stop\r\n2:\tOnComEvent(Srce=\"3F\")  Beep\r\n",
         "[K]1:\t[N]OnComEvent(Srce[K]=\"68\", [N]Dest[K]=\"3B\"[N])[K]  [N]Stop[K]\r\n2:\t[N]OnComEvent(Srce[K]=\"3F\""
         "[N])[K]  [N]Beep[K]\r\n"},
        {"ONCOMEVENT(SRCE=\"GT\", DATA=\"01 02\")\nLOGGING(ON)\nLOGGING(OFF)", 1,
         "1:\tOnComEvent(Srce=\"3B\", Data=\"01 02\")  Logging(On)  Logging(Off)\r\n",
         "[K]1:\t[N]OnComEvent(Srce[K]=\"3B\", [N]Data[K]=\"01 02\"[N])[K]  [N]Logging([K]On[N])[K]  [N]Logging([K]Off"
         "[N])[K]\r\n"},
        // A pop-up's seconds show in colour only when not 0; plain shows the stored argument with its TAB.
        {"ONLOADEVENT()\nPOPUP(\"Hello\",5)\nPOPUP(\"Bye\",0)\nLOAD(\"other.qsc\")\nRUN(\"xterm -e top\")\nQUIT", 1,
         "1:\tOnComEvent(Srce=\"00\", Dest=\"00\", Cmd=\"00\")  Popup(\"Hello\t5\")  Popup(\"Bye\t0\")  Load(other.qsc)"
         "  Run(\"xterm -e top\")  Quit\r\n",
         "[K]1:\t[N]OnLoadEvent()[K]  [N]Popup([K]\"Hello\", 5[N])[K]  [N]Popup([K]\"Bye\"[N])[K]  [N]Load([K]"
         "\"other.qsc\"[N])[K]  [N]Run([K]xterm -e top[N])[K]  [N]Quit[K]\r\n"},
        // No trigger to show: an empty line in colour, nothing in plain; the next event keeps its number.
        {"ONCOMEVENT(DATA=)\nBEEP\nONLOADEVENT()\nUNLOAD", 2,
         "2:\tOnComEvent(Srce=\"00\", Dest=\"00\", Cmd=\"00\")  Unload\r\n",
         "[K]\r\n2:\t[N]OnLoadEvent()[K]  [N]Unload[K]\r\n"},
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        const ScriptState state = read(QString::fromUtf8(c.script));
        ASSERT_EQ(state.EventCount(), c.events) << c.script;
        EXPECT_EQ(buildScriptListing(state), header("x.qsc", c.events) + QString::fromUtf8(c.plain)) << c.script;
        EXPECT_EQ(runs(scriptListingPieces(state)), "[G]" + header("x.qsc", c.events) + QString::fromUtf8(c.coloured))
            << c.script;
    }
}

TEST_F(ScriptListingTest, ACommandOfNoKnownCodeIsMarkedInMaroon) {
    ScriptState state = read(QStringLiteral("ONLOADEVENT()\nBEEP"));
    state.Events[0].Commands.append({99, QStringLiteral("odd")});
    EXPECT_TRUE(runs(scriptListingPieces(state)).endsWith("[N]Beep[K]  [M]Unknown!([K]odd[M])[K]\r\n"));
    EXPECT_TRUE(buildScriptListing(state).endsWith("  Beep  Unknown!(\"odd\")\r\n"));
}

// The coloured listing lands in the box as plain text in its colours: a name or argument that looks like markup
// shows as it is.
TEST_F(ScriptListingTest, TheBoxShowsThePiecesAsPlainTextInTheirColours) {
    ScriptState state = read(QStringLiteral("ONLOADEVENT()\nRUN(\"<b>bold</b> &amp;\")"));
    state.ScriptName = QStringLiteral("<b>x</b>&amp;.qsc");
    QPlainTextEdit box;
    box.setPlainText(QStringLiteral("old text"));
    buildScriptListingRich(&box, state);

    QList<std::pair<QString, QColor>> fragments;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            fragments.append({it.fragment().text(), it.fragment().charFormat().foreground().color()});
        // A line break is a block boundary without a colour of its own: it joins the run before it.
        if (block.next().isValid()) fragments.append({QStringLiteral("\n"), fragments.last().second});
    }
    EXPECT_EQ(runs(fragments), "[G]Script file:\t<b>x</b>&amp;.qsc\nEvents:\t1\n" + QString(50, u'-') +
                                   "\n[K]1:\t[N]OnLoadEvent()[K]  [N]Run([K]<b>bold</b> &amp;[N])\n");
}

}  // namespace
