// Reading scripts and simulation files into the event table: statements, filter numbers, finding files and the
// reading errors with their line.
#include "ScriptTestSupport.h"

#include "frame/core/Language.h"
#include "frame/core/QmError.h"
#include "scripting/ScriptNumbers.h"
#include "scripting/ScriptParser.h"
#include "support/ErrorMatchers.h"

#include <QFileInfo>

#include <cmath>

using namespace qm;
using qmtest::describeTable;

namespace {

// Reads script text and files into an event table and compares it with the strings describeTable
// makes, one for each event. Most cases pass text to read(), which calls readLines; the file tests
// call readScriptFile and so also cover the search for the file, its line ends and the simulation
// format. The parser fills the state it is given and leaves there what it had read before an
// error. Tests can therefore look at the table after a throw, and loops begin each case with a new
// state.
class ScriptParserTest : public ::testing::Test {
protected:
    QStringList read(const QString& text, bool simulation = false) {
        // The second argument is called with the index of an event that needs a timer for its
        // waits; here the index is only written down. An error leaves read() before the table is
        // described.
        ScriptParser(state, [this](qint32 i) { waitTimers.append(i); }).readLines(text.split(QLatin1Char('\n')), simulation);
        return describeTable(state);
    }

    qmtest::ScriptProgramDir program;
    // Belongs to the fixture and not to the parser, so it outlives the parser made for a single
    // read.
    ScriptState state;
    // Keeps each call, repeats included, in the order of the statements.
    QList<qint32> waitTimers;
};

TEST_F(ScriptParserTest, StatementsBecomeEventsAndCommands) {
    // The row of a load event without commands. It starts with the kind of event (0 message, 1
    // timer, 2 load), t is the timer number, the three numbers are source, destination and
    // command, and the brackets hold frame and data. Each command follows as "; code=argument".
    const QString load = QStringLiteral("2 -1 t0 0/0/0 [] []");
    // Filters are read as hex and shown in decimal: SRCE=68, DEST=3BH and CMD=&H23 give 104/59/35.
    // A filter left out of such an event is -1, while an event with a whole frame keeps 0/0/0 and
    // drops any SRCE given with it. WAIT and IFPARAMETER are both stored under code 4. In TIMER
    // the parts may come in any order, and the later of ON and OFF counts. After a complete
    // statement the rest of the line is ignored, so WAIT(10)WAIT(20) stores 10 only.
    const struct Case {
        const char* script;
        QStringList table;
    } cases[] = {
        {R"(ONCOMEVENT(MSG="80 04 BF 11 01 2B"))", {"0 -1 t0 0/0/0 [80 04 BF 11 01 2B] []"}},
        {R"(onComEvent(Frame="80 04 BF 11 01 2B", SRCE=68))", {"0 -1 t0 0/0/0 [80 04 BF 11 01 2B] []"}},
        {R"(ONCOMEVENT(SRCE=68, DEST=3BH, CMD=&H23))", {"0 -1 t0 104/59/35 [] []"}},
        {R"(ONCOMEVENT(SRCE="GT", DATA="01 02"))", {"0 -1 t0 59/-1/-1 [] [01 02]"}},
        {"ONTMREVENT(1)\nONTMREVENT()\nONLOADEVENT()", {"1 -1 t1 0/0/0 [] []", "1 -1 t0 0/0/0 [] []", load}},
        // SETPARAMETER makes the last event a message event and keeps its timer number.
        {"ONTMREVENT(3)\nSETPARAMETER(MSG=\"80 04 BF 11 01 2B\")", {"0 -1 t3 0/0/0 [80 04 BF 11 01 2B] []"}},
        {"ONLOADEVENT()\nSEND(\"80 04 BF 11 01 2B\")\nWAIT(100)\nIFPARAMETER(7)",
         {load + "; 3=80 04 BF 11 01 2B; 4=100; 4=7"}},
        {"ONLOADEVENT()\nLOGGING(ON)\nLOGGING( ON )\nLOGGING(\"on\")\nLOGGING(OFF)", {load + "; 13=1; 13=0; 13=1; 13=0"}},
        {"ONLOADEVENT()\nTIMER(ON, INDEX=1, INTERVAL=500)\nTIMER(OFF, INDEX=1)\nTIMER(INTERVAL=9, ON, OFF, INDEX=&H2)",
         {load + "; 14=1<TAB>500<TAB>-1; 14=1<TAB>0<TAB>0; 14=2<TAB>9<TAB>0"}},
        {"ONLOADEVENT()\nLOAD(\"other.qsc\")\nRUN(\"xterm -e top\")\nSENDKEYS(\"{ENTER}\")\nAPPACTIVATE(Quillmar%)",
         {load + "; 17=other.qsc; 9=xterm -e top; 10={ENTER}; 11=Quillmar%"}},
        {"ONLOADEVENT()\nPOPUP(\"Hello\",5)\nPOPUP(Hello)\nPOPUP(\"\")\nPOPUP(\"a (b) c\",1)",
         {load + "; 12=Hello<TAB>5; 12=Hello; 12=<TAB>0; 12=<TAB>0"}},
        {"ONLOADEVENT()\nSTOP\nquit\nUnload\nbeep", {load + "; 5=; 6=; 7=; 8="}},
        // Not statements of ours, or not statements at all: nothing is stored and nothing is raised.
        {"ONLOADEVENT()\nFOO(1)\nSEND (\"80 04\")\n\tWAIT(10)\nSTOP()\nWAIT(10\n! WAIT(1)\n/ WAIT(1)\n' WAIT(1)\n;WAIT(1)\n\n   ",
         {load}},
        {"ONLOADEVENT()\nWAIT(10)WAIT(20)\nWAIT(30) ;comment WAIT(40)\nWAIT(  50  )", {load + "; 4=10; 4=30; 4=50"}},
    };
    // LOAD is checked while it is read, so the file named in the table has to exist first.
    program.writeScript(QStringLiteral("other.qsc"), QStringLiteral("STOP\n"));
    for (const Case& c : cases) {
        // Starts from an empty table, so that no event of the previous case can be counted in this
        // one.
        state = ScriptState{};
        QStringList expected;
        for (const QString& e : c.table) expected.append(e);
        EXPECT_EQ(read(QString::fromUtf8(c.script)), expected) << c.script;
    }
}

TEST_F(ScriptParserTest, WaitMakesItsEventsTimerOnce) {
    read("ONLOADEVENT()\nONLOADEVENT()\nWAIT(5)\nWAIT(6)\nIFPARAMETER(7)");
    // One call for each of the three statements, always with 1, the index of the second event
    // counted from 0. Whoever receives these calls has to accept repeats for the same event. The
    // first event has no wait and causes no call.
    EXPECT_EQ(waitTimers, (QList<qint32>{1, 1, 1}));
    EXPECT_EQ(state.Events.at(1).CommandCount(), 3);
}

TEST_F(ScriptParserTest, FilterNumbers) {
    // Digits alone are hex, so 68 is 0x68, but a D at the end makes them decimal: 12D is 12 and 3D
    // is 3. To get 0x3D the text needs a hex mark, as in 3DH or &H3D. Quoted text may be hex
    // digits or a device name such as GT. The result is a signed 16-bit number, which turns &HFFFF
    // into -1.
    const struct Case {
        const char* text;
        qint16 value;
    } cases[] = {
        {"&H68", 0x68}, {"0x68", 0x68}, {"#68", 0x68}, {"68H", 0x68}, {"68h", 0x68}, {"68", 0x68},
        {"3D", 3},      {"3DH", 0x3D},  {"&H3D", 0x3D}, {"0x3D", 0x3D}, {"\"AB\"", 0xAB}, {"\" 3B \"", 0x3B},
        {"\"GT\"", 0x3B}, {"&HFFFF", -1}, {"&H7FFF", 0x7FFF}, {"12D", 12},
    };
    for (const Case& c : cases) EXPECT_EQ(parseScriptNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    // Neither hex digits nor a known name.
    EXPECT_QM_ERROR(parseScriptNumber(QStringLiteral("\"XYZ\"")), err::InvalidPropertyValue);
    // Overflows because the digits are hex: 0x12345 is 74565, above 32767. Read as decimal, 12345
    // would have fitted.
    EXPECT_QM_ERROR(parseScriptNumber(QStringLiteral("12345")), err::Overflow);
    // The script form of a number reads four hex digits as signed; the settings' reader does not.
    EXPECT_EQ(scriptVal(u"&HFFFF"), -1);
    // Eight hex digits are read as signed too, here as 32 bits.
    EXPECT_EQ(scriptVal(u"&HFFFFFFFF"), -1);
    // Leading blanks are skipped and reading stops at the first character that is no digit.
    EXPECT_EQ(scriptVal(u" 12abc"), 12);
    // Leading zeros do not count towards the size, even when there are more than sixteen digits in
    // all.
    EXPECT_EQ(scriptVal(u"&H000000000000000000FF"), 255);
    // Sixteen digits are no longer read as signed: the top bit gives plus 2 to the power of 63.
    EXPECT_EQ(scriptVal(u"&H8000000000000000"), 9223372036854775808.0);
    // 400 hex digits stand for about 2 to the power of 1600, far beyond a double. The result must
    // still be finite, so that the range checks after it have a number to compare.
    EXPECT_TRUE(std::isfinite(scriptVal(QString(QStringLiteral("&H")) + QString(400, u'F'))));
    EXPECT_EQ(ValLeadingNumber(u"&HFFFF"), 65535);
}

TEST_F(ScriptParserTest, SimulationBlocksAnswerTheirTrigger) {
    QString path = QStringLiteral("answers.SIM");  // any case of the extension
    // Copied under a name with a capital extension, which must still select the simulation format.
    program.copyFixture(QStringLiteral("answers.sim"), path);
    ScriptParser(state).readScriptFile(path);
    // The first frame of a block becomes the trigger of a message event, and each frame after it
    // becomes a Send command, code 3, in file order.
    EXPECT_EQ(describeTable(state),
              (QStringList{"0 -1 t0 0/0/0 [68 03 18 01 72] []; 3=18 04 FF 02 00 E1; 3=18 04 68 39 00 45",
                           "0 -1 t0 0/0/0 [3F 03 68 00 54] []; 3=68 03 3F A0 F4"}));
    EXPECT_EQ(state.ScriptName, "answers.SIM");
}

TEST_F(ScriptParserTest, FilesAreFoundBesideTheProgramOrInItsScriptingFolder) {
    const QString inScripting = program.writeScript(QStringLiteral("a.qsc"), QStringLiteral("ONLOADEVENT()\r\nSTOP\r\n"));
    // The false puts the file beside the program instead of into the Scripting folder.
    const QString beside = program.writeScript(QStringLiteral("b.qsc"), QStringLiteral("ONLOADEVENT()\n"), false);
    EXPECT_EQ(ScriptParser::findScriptFile(QStringLiteral("a.qsc")), inScripting);
    EXPECT_EQ(ScriptParser::findScriptFile(QStringLiteral("b.qsc")), beside);
    // A backslash in a script's path works as a folder separator, and the path is taken from the
    // program's folder.
    EXPECT_EQ(ScriptParser::findScriptFile(QStringLiteral("Scripting\\a.qsc")), program.path() + "/Scripting/a.qsc");
    EXPECT_EQ(ScriptParser::findScriptFile(inScripting), inScripting);
    // Not found is reported as an empty string and not as an error.
    EXPECT_EQ(ScriptParser::findScriptFile(program.path() + "/nowhere.qsc"), QString());

    QString path = QStringLiteral("a.qsc");
    ScriptParser(state).readScriptFile(path);
    // The path is both input and output: the bare name has been replaced by the full path of the
    // file read.
    EXPECT_EQ(path, inScripting);
    EXPECT_EQ(state.ScriptName, "a.qsc");
    EXPECT_EQ(describeTable(state), QStringList{"2 -1 t0 0/0/0 [] []; 5="});  // the CR before each LF is dropped

    // A file that is not there is no error: the table and the name stay.
    path = QStringLiteral("missing.qsc");
    ScriptParser(state).readScriptFile(path);
    // The emptied path is the only sign of a missing file, so a caller that must know whether
    // something was read has to check it.
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(state.ScriptName, "a.qsc");
    EXPECT_EQ(state.EventCount(), 1);
}

// Scripts come from every kind of editor: CR LF, LF and CR alone each end a line, in a script and in a simulation
// file alike.
TEST_F(ScriptParserTest, CrLfLfAndCrAloneEachEndALine) {
    const char* const ends[] = {"\r\n", "\n", "\r"};
    for (const char* end : ends) {
        // Line ends cannot be seen in a failure message, so the trace shows them as hex, for
        // example 0d0a.
        SCOPED_TRACE(QByteArray(end).toHex().toStdString());
        const QString eol = QString::fromLatin1(end);
        ScriptState script;
        QString path = QStringLiteral("ends.qsc");
        // The last line has no line end here and must still be read.
        program.writeScript(path, QStringLiteral("ONLOADEVENT()") + eol + QStringLiteral("STOP") + eol +
                                      QStringLiteral("ONTMREVENT(2)") + eol + QStringLiteral("BEEP"));
        ScriptParser(script).readScriptFile(path);
        EXPECT_EQ(describeTable(script), (QStringList{"2 -1 t0 0/0/0 [] []; 5=", "1 -1 t2 0/0/0 [] []; 8="}));

        ScriptState simulated;
        // Set again because the read above replaced the name with a full path.
        path = QStringLiteral("ends.sim");
        program.writeScript(path, QStringLiteral("// title") + eol + QStringLiteral("68 03 18 01 72") + eol +
                                      QStringLiteral("18 04 FF 02 00 E1") + eol);
        ScriptParser(simulated).readScriptFile(path);
        // The title line is skipped and does not become a trigger or an answer.
        EXPECT_EQ(describeTable(simulated), QStringList{"0 -1 t0 0/0/0 [68 03 18 01 72] []; 3=18 04 FF 02 00 E1"});
    }
}

TEST_F(ScriptParserTest, ReadingErrorsNameTheirLine) {
    const QString title = app::AppTitle;
    // The line counts from 1 and includes comments. Some numbers to follow: INTERVAL=40000
    // overflows because an interval ends at 32767; in a frame, 100 is hex for 256 and too large
    // for a byte, while GG or the empty place between two blanks is no number at all and gives a
    // type mismatch. A SEND before any event has no table entry to go to, hence the subscript
    // error.
    const struct Case {
        const char* script;
        qint32 number;
        int line;
        QString own;  // the error's own description
    } cases[] = {
        {"ONCOMEVENT()", err::InvalidPropertyValue, 1, standardDescription(380)},
        {"ONLOADEVENT()\nSEND(\"\")", 380, 2, standardDescription(380)},
        {"ONLOADEVENT()\nLOAD(\"\")", 380, 2, standardDescription(380)},
        {"ONLOADEVENT()\nRUN(\"\")", 380, 2, standardDescription(380)},
        {"ONLOADEVENT()\nSENDKEYS()", 380, 2, standardDescription(380)},
        {"ONLOADEVENT()\nAPPACTIVATE(\"\")", 380, 2, standardDescription(380)},
        {"ONLOADEVENT()\nPOPUP()", 380, 2, standardDescription(380)},
        {"ONLOADEVENT()\nSETPARAMETER()", 380, 2, standardDescription(380)},
        {"ONLOADEVENT()\nTIMER(ON, INDEX=1)", 380, 2, standardDescription(380)},
        {"ONCOMEVENT(SRCE=\"XYZ\")", 380, 1, standardDescription(380)},
        {"ONCOMEVENT(68)", err::InvalidCall, 1, standardDescription(5)},
        {"ONCOMEVENT(MSG=\"80 100\")", 5, 1, standardDescription(5)},
        {"ONLOADEVENT()\nTIMER(ON, INDEX=1, INTERVAL=40000)", err::Overflow, 2, standardDescription(6)},
        {"! a comment\nSEND(\"80 04\")", err::SubscriptOutOfRange, 2, standardDescription(9)},
        {"ONCOMEVENT(MSG=\"80 GG\")", err::TypeMismatch, 1, standardDescription(13)},
        {"ONLOADEVENT()\nSEND(\"80  04\")", 13, 2, standardDescription(13)},
        {"ONLOADEVENT()\nWAIT(0)", err::errScriptWaitRange, 2, LoadResString(10016)},
        // Numbers of any length, and words that are no numbers, are checked before anything is converted.
        {"ONLOADEVENT()\nWAIT(&H8000000000000000)", err::Overflow, 2, standardDescription(6)},
        {"ONLOADEVENT()\nWAIT(&HFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF)", err::Overflow, 2, standardDescription(6)},
        {"ONLOADEVENT()\nWAIT(99999999999999999999)", err::Overflow, 2, standardDescription(6)},
        {"ONLOADEVENT()\nWAIT(nan)", err::errScriptWaitRange, 2, LoadResString(10016)},
        {"ONLOADEVENT()\nWAIT(-inf)", err::errScriptWaitRange, 2, LoadResString(10016)},
        {"ONLOADEVENT()\nWAIT(1e999)", err::errScriptWaitRange, 2, LoadResString(10016)},
        {"ONCOMEVENT(SRCE=&H8000000000000000)", err::Overflow, 1, standardDescription(6)},
        {"ONLOADEVENT()\nTIMER(ON, INDEX=1, INTERVAL=&H10000000000000000)", err::Overflow, 2, standardDescription(6)},
        {"ONLOADEVENT()\nWAIT(1)\nWAIT(65536)", err::errScriptWaitRange, 3, LoadResString(10016)},
        {"ONCOMEVENT(MSG=\"3F 03 68 00 54\")\nSEND(\"3F 03 68 00 54\")", err::errScriptSendLoop, 2, LoadResString(10017)},
        // The trigger set later may equal a frame the event already sends.
        {"ONTMREVENT(1)\nSEND(\"3F 03 68 00 54\")\nSETPARAMETER(MSG=\"3F 03 68 00 54\")", err::errScriptSendLoop, 3,
         LoadResString(10017)},
        {"ONLOADEVENT()\nLOAD(\"missing.qsc\")", err::errScriptFileNotFound, 2, "File not found: missing.qsc"},
    };
    for (const Case& c : cases) {
        state = ScriptState{};
        const QStringList lines = QString::fromUtf8(c.script).split(QLatin1Char('\n'));
        try {
            read(QString::fromUtf8(c.script));
            ADD_FAILURE() << "no error: " << c.script;
        } catch (const QmError& e) {
            // The prefix appears twice, once before the error's own text and once before the
            // script line, with an empty line between the two.
            const QString head = QStringLiteral("Line %1:  ").arg(c.line);
            EXPECT_EQ(e.number(), c.number) << c.script;
            EXPECT_EQ(e.description(), head + c.own + "\r\n\r\n" + head + lines.at(c.line - 1)) << c.script;
            // The name is readScriptFile even though read() calls readLines directly.
            EXPECT_TRUE(e.source().startsWith("readScriptFile.")) << c.script;
            if (c.number < 0) {
                // Errors with a negative number carry the program's title as their source, right
                // after the prefix.
                EXPECT_EQ(e.source(), "readScriptFile." + title) << c.script;
            }
        }
    }
    // WAIT(65535) is the longest wait.
    state = ScriptState{};
    // With the cases for 0 and 65536 above, this fixes both ends of the allowed range: 1 to 65535.
    EXPECT_NO_THROW(read("ONLOADEVENT()\nWAIT(65535)"));
}

TEST_F(ScriptParserTest, ErrorShowsTheLineAsReadAndKeepsEarlierEvents) {
    program.writeScript(QStringLiteral("bad.qsc"), QStringLiteral("ONLOADEVENT()\r\nSTOP\r\n   SEND(\"80 ZZ\")  \r\n"));
    QString path = QStringLiteral("bad.qsc");
    try {
        ScriptParser(state).readScriptFile(path);
        ADD_FAILURE() << "no error";
    } catch (const QmError& e) {
        EXPECT_EQ(e.number(), err::TypeMismatch);
        // Five blanks follow the colon: two belong to the prefix and three to the script line. Its
        // two trailing blanks are kept as well, and only the CR is gone.
        EXPECT_TRUE(e.description().endsWith(QStringLiteral("Line 3:     SEND(\"80 ZZ\")  "))) << e.description();
    }
    // The parser does not clear the table on an error. Emptying it is left to whoever called the
    // parser.
    EXPECT_EQ(describeTable(state), QStringList{"2 -1 t0 0/0/0 [] []; 5="});
}

TEST_F(ScriptParserTest, SimulationBlockCutShortNamesItsTriggerLine) {
    program.copyFixture(QStringLiteral("cut_short.sim"));
    QString path = QStringLiteral("cut_short.sim");
    try {
        ScriptParser(state).readScriptFile(path);
        ADD_FAILURE() << "no error";
    } catch (const QmError& e) {
        EXPECT_EQ(e.number(), err::InputPastEndOfFile);
        EXPECT_EQ(e.description(), QStringLiteral("Line 5:  Input past end of file\r\n\r\nLine 5:  // A block without "
                                                  "its answers"));
    }
    EXPECT_EQ(state.EventCount(), 2);  // the whole block, and the trigger of the cut one
}

}  // namespace
