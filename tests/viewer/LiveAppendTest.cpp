// The live view: each record becomes a grid row and text lines, numbered, coloured and capped.
#include "link/LinkState.h"
#include "ViewerTestSupport.h"

#include "bus/Decoder.h"
#include "bus/DeviceNames.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/widgets/ScreenPace.h"
#include "support/ErrorMatchers.h"
#include "support/EventWait.h"
#include "support/Frames.h"
#include "support/RecordingFrameSource.h"
#include "support/TestData.h"
#include "viewer/LiveRecord.h"
#include "viewer/TextMetrics.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>

#include <time.h>

using namespace qm;
using qmtest::ViewerTest;

namespace {

// One fixed time for most records, so that expected cells and lines can be put together from it by
// plain concatenation.
const QString kTs = QStringLiteral("2024-05-01 10:00:00.123");

// A complete I/K frame as hex text.
QString frameHex(quint8 src, quint8 dst, const QByteArray& cmdAndData) {
    QByteArray f;
    f.append(char(src));
    // The length byte counts what follows it: destination, command with data, and checksum. For
    // command and data 01 02 that is 2 + 2 = 4, so the frame begins 3B 04 68 01 02.
    f.append(char(cmdAndData.size() + 2));
    f.append(char(dst));
    f.append(cmdAndData);
    // The checksum covers the bytes gathered so far, so it has to be appended last.
    f.append(char(calcXorChecksum(f)));
    return BytesToHex(f);
}

QString shortName(quint8 address) { return getDeviceName(address, true, false); }

// Runs one table of records through the three functions that give a record its cells, its text
// lines and its colour. The type is a set of flags, and the functions rank them differently: with
// comment and discarded both set, cells and text follow the comment while the colour follows the
// discarded data. The script flag changes the colour of a message but not that of discarded data.
TEST(LiveRecord, CellsLinesAndColoursByKind) {
    const QString gtToRadio = frameHex(0x3B, 0x68, QByteArray::fromHex("0102"));
    const QString decoded = QStringLiteral("! GT   --> RAD : Some message, data");
    struct Case {
        const char* name;
        QString data;
        int type;
        QString decodedMsg;
        QStringList cells;
        QString text;
        std::optional<QColor> color;
    };
    // The cells begin with the time, because the record number is not part of them. A record
    // without a kind keeps its time in the grid but gives just a bare line break as text. The
    // decoded line counts for messages; the first discarded case passes one that must not show up.
    const Case cases[] = {
        {"comment", QStringLiteral("started"), qmItemComment, {}, {kTs, {}, {}, {}, {}, QStringLiteral("started")},
         kTs + QStringLiteral(":  ! started\n"), kCommentColor},
        {"discarded", QStringLiteral("00 11"), qmItemDiscarded, QStringLiteral("! WARNING: Discarded 2 bytes: [00 11]"),
         {kTs, QStringLiteral("00 11"), {}, {}, {}, QStringLiteral("WARNING: Discarded data")},
         kTs + QStringLiteral(":  ! WARNING: Discarded data 00 11\n"), kDiscardedColor},
        {"discarded while a script runs", QStringLiteral("FF"), qmItemDiscarded | qmItemSentByScript, {},
         {kTs, QStringLiteral("FF"), {}, {}, {}, QStringLiteral("WARNING: Discarded data")},
         kTs + QStringLiteral(":  ! WARNING: Discarded data FF\n"), kDiscardedColor},
        {"message with its decoded line", gtToRadio, qmItemMessage, decoded,
         {kTs, gtToRadio, shortName(0x3B), shortName(0x68), getMessageName(0x3B, 0x68, 0x01, false),
          decodeMessageData(0x3B, 0x68, 0x01, QByteArray::fromHex("02"), qm::BusOptions{})},
         kTs + QStringLiteral(":  ") + gtToRadio + QStringLiteral("\n") + kTs + QStringLiteral(":  ") + decoded +
             QStringLiteral("\n"),
         std::nullopt},
        {"message sent by the script", gtToRadio, qmItemMessage | qmItemSentByScript, decoded,
         {kTs, gtToRadio, shortName(0x3B), shortName(0x68), getMessageName(0x3B, 0x68, 0x01, false),
          decodeMessageData(0x3B, 0x68, 0x01, QByteArray::fromHex("02"), qm::BusOptions{})},
         kTs + QStringLiteral(":  ") + gtToRadio + QStringLiteral("\n") + kTs + QStringLiteral(":  ") + decoded +
             QStringLiteral("\n"),
         kSentByScriptColor},
        {"no kind", QStringLiteral("ignored"), 0, {}, {kTs}, QStringLiteral("\n"), std::nullopt},
        {"comment wins over discarded", QStringLiteral("note"), qmItemComment | qmItemDiscarded, {},
         {kTs, {}, {}, {}, {}, QStringLiteral("note")}, kTs + QStringLiteral(":  ! note\n"), kDiscardedColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(liveGridCells(kTs, c.data, c.type), c.cells);
        EXPECT_EQ(liveTextLines(kTs, c.data, c.type, c.decodedMsg), c.text);
        EXPECT_EQ(liveRowColor(c.type), c.color);
    }
}

TEST(LiveRecord, MessageWithoutDecodedLineBuildsItWithFourCharacterNames) {
    const QString hex = frameHex(0x3F, 0x3B, QByteArray::fromHex("00"));
    // The empty last argument stands for a missing decoded line, so the function has to decode the
    // frame itself.
    const QString text = liveTextLines(kTs, hex, qmItemMessage, {});
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Two lines that both end in a line break split into three parts, the last one empty.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], kTs + QStringLiteral(":  ") + hex);
    // "GT" fills its column with two blanks.
    const QString expected = QStringLiteral("! DIA  --> GT  : ") + getMessageName(0x3F, 0x3B, 0x00, false);
    // No data: the blank before the empty decoded data is trimmed away.
    EXPECT_EQ(lines[1], kTs + QStringLiteral(":  ") + expected);
}

// The carriage return and the line feed are replaced by one blank apiece, which is why two blanks
// stand between the words. The text view then still holds one line for the comment.
TEST(LiveRecord, LineBreaksInsideARecordNeverSplitItsLine) {
    EXPECT_EQ(liveTextLines(kTs, QStringLiteral("two\r\nlines"), qmItemComment, {}),
              kTs + QStringLiteral(":  ! two  lines\n"));
}

TEST_F(ViewerTest, RecordCapReadsTheSettingWithSoundDefaults) {
    // A null entry means the setting is absent, which is a different case from a stored empty
    // text. 1000000 is the highest value taken as it stands, 1000001 the first one past it, and
    // 99999999999 does not even fit the 32-bit result.
    const struct {
        const char* stored;
        qint32 cap;
    } cases[] = {{nullptr, 1000},     {"250", 250},     {"1000000", 1000000}, {"1", 1},
                 {"7 rows", 7},  // read as the program reads numbers: the leading one
                 // Outside 1 to 1,000,000 or no number: the default.    {"0", 1000},      {"-3", 1000},         {"abc", 1000},
                 {"", 1000},          {"1000001", 1000}, {"99999999999", 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        if (c.stored) SaveSetting(QStringLiteral("ComMaxLiveDataRecords"), QString::fromLatin1(c.stored));
        else DeleteSetting(QStringLiteral("ComMaxLiveDataRecords"));
        EXPECT_EQ(liveRecordCap(), c.cap);
    }
}

TEST_F(ViewerTest, FirstRecordIsNumberOneAndReplacesTheStarterRow) {
    FileViewer* v = shownLiveViewer();
    FlexGrid* g = v->MSFlexGrid1;
    // A new live view has the heading row and one blank row. The first record must take the place
    // of that blank row, so the row count is still 2 after it.
    ASSERT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->TextMatrix(1, 0), QString());

    v->AddItem(kTs, QStringLiteral("hello"), qmItemComment);
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("1"));
    EXPECT_EQ(g->TextMatrix(1, 6), QStringLiteral("hello"));
    v->AddItem(kTs, QStringLiteral("00"), qmItemDiscarded);
    v->AddItem(kTs, QStringLiteral("x"), 0);
    // Three records and the heading row make 4. The record without a kind is numbered like the
    // others, though it fills no cell beyond its time.
    EXPECT_EQ(g->Rows(), 4);
    EXPECT_EQ(g->TextMatrix(3, 0), QStringLiteral("3"));
    EXPECT_EQ(g->TextMatrix(3, 1), kTs);
    EXPECT_EQ(g->TextMatrix(3, 2), QString());
    EXPECT_EQ(v->counters().totalRecords, 3);
    // The colour belongs to the whole row, so it is looked up in the time column for one record
    // and in the data column for the other.
    EXPECT_EQ(g->cellForeColor(1, 1), kCommentColor);
    EXPECT_EQ(g->cellForeColor(2, 6), kDiscardedColor);

    // Clearing brings back the starting state: headings kept, one blank row, no text and a count
    // of zero. The next record is therefore number 1 again and once more replaces the blank row.
    v->clearDataViewer();
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(v->Text1->toPlainText(), QString());
    EXPECT_EQ(v->counters().totalRecords, 0);
    EXPECT_EQ(g->TextMatrix(0, 1), QStringLiteral("Time"));
    v->AddItem(kTs, QStringLiteral("again"), qmItemComment);
    EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("1"));
    EXPECT_EQ(g->Rows(), 2);
}

// Style 0 fills the grid first, style 1 the text first, and with style 2 neither half changes. The
// order matters when the first half fails, because the second is then skipped.
TEST_F(ViewerTest, ViewStyleDecidesWhichHalfIsAppendedFirst) {
    for (int style : {0, 1, 2}) {
        SCOPED_TRACE(style);
        FileViewer* v = makeViewer();
        v->DataViewStyle = qint16(style);
        QStringList order;
        // Both signals write to one list as the change happens, so the list shows the order of the
        // two halves within a single AddItem call.
        QObject::connect(v->Text1, &QPlainTextEdit::textChanged, [&] { order.append(QStringLiteral("text")); });
        QObject::connect(v->MSFlexGrid1->model(), &QAbstractItemModel::rowsInserted,
                         [&] { order.append(QStringLiteral("grid")); });
        v->AddItem(kTs, QStringLiteral("c"), qmItemComment);
        const QStringList expected = style == 0   ? QStringList{QStringLiteral("grid"), QStringLiteral("text")}
                                     : style == 1 ? QStringList{QStringLiteral("text"), QStringLiteral("grid")}
                                                  : QStringList{};
        EXPECT_EQ(order, expected);
    }
}

TEST_F(ViewerTest, CapRemovesTheOldestRowAndKeepsTheCurrentRowOnItsRecord) {
    SaveSetting(QStringLiteral("ComMaxLiveDataRecords"), QStringLiteral("5"));
    FileViewer* v = shownLiveViewer();
    FlexGrid* g = v->MSFlexGrid1;
    for (int i = 1; i <= 5; ++i) v->AddItem(kTs, QStringLiteral("r%1").arg(i), qmItemComment);
    // Row 3 holds record 3 at this point. When record 1 is dropped the rows move up by one, so the
    // current row has to become 2 to stay on the same record.
    g->setRow(3);
    ASSERT_EQ(g->TextMatrix(g->Row(), 0), QStringLiteral("3"));

    v->AddItem(kTs, QStringLiteral("r6"), qmItemComment);
    EXPECT_EQ(g->Rows() - 1, 5);
    EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("2"));
    EXPECT_EQ(g->TextMatrix(5, 0), QStringLiteral("6"));
    EXPECT_EQ(g->TextMatrix(g->Row(), 0), QStringLiteral("3"));
    // The total counts the records taken in, not the rows left in the grid: 6 records against 5
    // rows.
    EXPECT_EQ(v->counters().totalRecords, 6);

    // The setting is read for every record: lowering it stops the growth without shrinking the grid.
    SaveSetting(QStringLiteral("ComMaxLiveDataRecords"), QStringLiteral("2"));
    // At or over the cap, one row goes for one that comes. With 5 rows and a cap of 2 the grid
    // therefore stays at 5, while MaxLiveDataRecords already holds the value just read.
    v->AddItem(kTs, QStringLiteral("r7"), qmItemComment);
    EXPECT_EQ(g->Rows() - 1, 5);
    EXPECT_EQ(v->MaxLiveDataRecords, 2);
}

TEST_F(ViewerTest, CapBelowOneGivesTheDefaultInsteadOfFailing) {
    SaveSetting(QStringLiteral("ComMaxLiveDataRecords"), QStringLiteral("0"));
    FileViewer* v = shownLiveViewer();
    for (int i = 1; i <= 3; ++i) v->AddItem(kTs, QStringLiteral("r%1").arg(i), qmItemComment);
    // Three records and the heading row. A cap of 0 taken literally would leave no room for them.
    EXPECT_EQ(v->MSFlexGrid1->Rows(), 4);
    EXPECT_EQ(v->MaxLiveDataRecords, 1000);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ViewerTest, PauseKeepsTheTopRowAndTheTextSelection) {
    FileViewer* v = shownLiveViewer();
    FlexGrid* g = v->MSFlexGrid1;
    for (int i = 1; i <= 60; ++i) v->AddItem(kTs, QStringLiteral("r%1").arg(i), qmItemComment);
    // Not paused: the newest rows are in view.
    EXPECT_GE(g->TopRow(), 60 - v->counters().pageSize);
    // The model does not count the heading row, so grid row 60 is model row 59.
    EXPECT_LE(g->visualRect(g->model()->index(59, 0)).bottom(), g->viewport()->height());

    host.paused = true;
    g->setTopRow(10);
    QTextCursor c = v->Text1->textCursor();
    // The first call sets the anchor and the second, with KeepAnchor, just the position, which
    // selects characters 40 to 54.
    c.setPosition(40);
    c.setPosition(55, QTextCursor::KeepAnchor);
    v->Text1->setTextCursor(c);
    const int lengthBefore = v->Text1->toPlainText().size();
    // Ten records arrive while paused. They must reach both halves, yet the top row and the
    // selection made by the user have to stay as they were.
    for (int i = 61; i <= 70; ++i) v->AddItem(kTs, QStringLiteral("r%1").arg(i), qmItemComment);
    EXPECT_EQ(g->TopRow(), 10);
    EXPECT_EQ(g->Rows() - 1, 70);
    EXPECT_EQ(v->Text1->textCursor().selectionStart(), 40);
    EXPECT_EQ(v->Text1->textCursor().selectionEnd(), 55);
    EXPECT_GT(v->Text1->toPlainText().size(), lengthBefore);
    EXPECT_TRUE(v->Text1->toPlainText().endsWith(QStringLiteral(":  ! r70\n")));

    // Rows still go at the cap, also the current one, and the view stays where the user left it.
    SaveSetting(QStringLiteral("ComMaxLiveDataRecords"), QStringLiteral("70"));
    // The current row is put on the one about to be dropped: record 71 goes past the cap of 70, so
    // row 1 has to go even though it is the current one.
    g->setRow(1);
    g->setTopRow(10);
    v->AddItem(kTs, QStringLiteral("r71"), qmItemComment);
    EXPECT_EQ(g->Rows() - 1, 70);
    EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("2"));
    EXPECT_EQ(g->TopRow(), 10);
}

TEST_F(ViewerTest, TextViewCapDropsExactlyTheNewLinesLength) {
    FileViewer* v = makeViewer();
    // The text ends 10 characters short of the cap, so the next line, being longer than 10, is
    // sure to force a trim.
    const QString filler = QString(FileViewer::kTextViewCap - 10, QLatin1Char('x'));
    v->Text1->setPlainText(filler);
    // The line is 30 characters long: 23 for the time and 7 for the rest with its line break.
    const QString line = liveTextLines(kTs, QStringLiteral("c"), qmItemComment, {});
    ASSERT_GT(line.size(), 10);

    // A selection behind the dropped part moves back with the text.
    QTextCursor c = v->Text1->textCursor();
    c.setPosition(1000);
    c.setPosition(1010, QTextCursor::KeepAnchor);
    v->Text1->setTextCursor(c);
    // Earlier calls are forgotten here, so that the count below covers this one append.
    host.calls.clear();
    v->AddItem(kTs, QStringLiteral("c"), qmItemComment);
    // The text would pass the cap by 20 characters, but the full 30 of the new line are dropped,
    // so the size is the same before and after.
    EXPECT_EQ(v->Text1->toPlainText().size(), filler.size());
    EXPECT_TRUE(v->Text1->toPlainText().endsWith(line));
    EXPECT_TRUE(v->Text1->toPlainText().startsWith(QString(filler.size() - line.size(), QLatin1Char('x'))));
    // Trimming is not a change the Edit commands hear of; the append is.
    EXPECT_EQ(host.callsStartingWith(QStringLiteral("EnableEditingControls")).size(), 1);

    host.paused = true;
    // With the view paused the selection has to survive the append, so the trim alone moves it: 30
    // characters go from the front, and 1000 to 1010 becomes 970 to 980.
    c.setPosition(1000);
    c.setPosition(1010, QTextCursor::KeepAnchor);
    v->Text1->setTextCursor(c);
    v->AddItem(kTs, QStringLiteral("c"), qmItemComment);
    EXPECT_EQ(v->Text1->textCursor().selectionStart(), 1000 - line.size());
    EXPECT_EQ(v->Text1->textCursor().selectionEnd(), 1010 - line.size());

    // A selection that began in the dropped part collapses to the start.
    c.setPosition(5);
    c.setPosition(8, QTextCursor::KeepAnchor);
    v->Text1->setTextCursor(c);
    v->AddItem(kTs, QStringLiteral("c"), qmItemComment);
    EXPECT_EQ(v->Text1->textCursor().selectionStart(), 0);
    EXPECT_EQ(v->Text1->textCursor().selectionEnd(), 0);
    EXPECT_EQ(v->Text1->toPlainText().size(), filler.size());
}

// The tag decides whether a window takes records into its text. A script window keeps the text it
// has, because that text is the script, while its grid still receives the record.
TEST_F(ViewerTest, OnlyTheLiveDataWindowTakesInTextAndFollowsTheNewestRow) {
    FileViewer* script = makeViewer(qmLoadedScript);
    ASSERT_NE(script->Tag(), FileViewer::kLiveDataTag);
    const QString before = script->Text1->toPlainText();
    script->AddItem(kTs, QStringLiteral("c"), qmItemComment);
    EXPECT_EQ(script->Text1->toPlainText(), before);
    EXPECT_EQ(script->MSFlexGrid1->TextMatrix(1, 6), QStringLiteral("c"));
}

TEST_F(ViewerTest, GridFailureNamesTheCellAndTheLastStep) {
    FileViewer* v = makeViewer();
    // This frame stops after its length byte, so there is no destination or command to read, and
    // filling the grid row fails.
    const auto error = qmtest::raisedBy([&] { v->AddItem(kTs, QStringLiteral("3B 05"), qmItemMessage); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number(), err::InvalidCall);
    // The source text lists the methods the error passed through, outermost first. The description
    // then gets the current cell, the grid's size and the last step, here with an empty status.
    EXPECT_TRUE(error->source().startsWith(QStringLiteral("AddItem.AddItemToFlexGrid."))) << error->what();
    EXPECT_TRUE(error->description().endsWith(QStringLiteral("\r\nRow.Col=1.1 Rows.Cols=2.7\r\nstatus=")))
        << error->what();
    // In the grid style the text half comes second and is skipped.
    EXPECT_EQ(v->Text1->toPlainText(), QString());
}

// The width follows the number of digits plus one spare, with a minimum of four: 99 would need 3
// and gets 4, 999 needs exactly 4, 1000 needs 5 and 123456 needs 7.
TEST_F(ViewerTest, RecordNumberColumnWidensWithTheDigits) {
    FileViewer* v = makeViewer();
    FlexGrid* g = v->MSFlexGrid1;
    // A run of eights in the grid's font, and room for the heading's margins on both sides.
    const int margins = 2 * g->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, g->verticalHeader());
    // Returns the width in twips, the unit ColWidth uses, while font and margins are measured in
    // pixels.
    const auto eights = [&](int n) {
        return pixelsToTwipsX(QFontMetrics(g->font()).horizontalAdvance(QString(n, QLatin1Char('8'))) + margins);
    };
    const struct {
        qint32 record;
        int eights;
    } cases[] = {{1, 4}, {99, 4}, {999, 4}, {1000, 5}, {123456, 7}};
    for (const auto& c : cases) {
        v->fitRecordNumberColumn(c.record);
        EXPECT_EQ(g->ColWidth(0), eights(c.eights)) << c.record;
    }
}

TEST_F(ViewerTest, CaptureFillsTheLiveViewWithoutStalling) {
    // The cap lies above the 748 frames of the capture, so no row is dropped and row 748 holds
    // record 748.
    SaveSetting(QStringLiteral("ComMaxLiveDataRecords"), QStringLiteral("1000"));
    const QList<QByteArray> frames = qmtest::captureFrames(qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin")));
    ASSERT_EQ(frames.size(), 748);
    // What the bus link hands over, made beforehand: only the viewer's share is timed.
    QStringList hex, decoded;
    for (const QByteArray& f : frames) {
        hex.append(BytesToHex(f));
        decoded.append(describeMessage(f, qm::currentBusOptions()));
    }
    FileViewer* v = shownLiveViewer();
    // The processor time of this thread: other builds and tests on the machine do not count.
    const auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    const qint64 start = cpuMs();
    for (qsizetype i = 0; i < frames.size(); ++i) v->AddItem(kTs, hex[i], qmItemMessage, decoded[i]);
    // Layout and painting that were put off until the event loop runs belong to the cost of
    // appending, so they are run before the clock is read again.
    QApplication::processEvents();
    const qint64 elapsed = cpuMs() - start;
    RecordProperty("append_cpu_ms", int(elapsed));
    EXPECT_LT(elapsed, 4000) << "748 records took " << elapsed << " ms";
    EXPECT_EQ(v->MSFlexGrid1->Rows() - 1, 748);
    EXPECT_EQ(v->MSFlexGrid1->TextMatrix(748, 0), QStringLiteral("748"));
    EXPECT_EQ(v->MSFlexGrid1->TextMatrix(748, 2), BytesToHex(frames.last()));
    EXPECT_TRUE(v->MSFlexGrid1->RowIsVisible(747));
    EXPECT_TRUE(
        v->Text1->toPlainText().endsWith(QStringLiteral(":  ") + describeMessage(frames.last(), qm::currentBusOptions()) + QLatin1Char('\n')));
    EXPECT_LE(v->Text1->toPlainText().size(), FileViewer::kTextViewCap);
    std::printf("[ measured ] 748 live records appended in %lld ms\n", static_cast<long long>(elapsed));
}


// ---- Live batches (the capture replay) ----

// Everything the live view shows and keeps of its records.
QStringList liveViewState(FileViewer* v) {
    // The state is written as lines of text, so that two views can be compared line by line and a
    // difference shows which row or counter it is in.
    const FlexGrid* g = v->MSFlexGrid1;
    QStringList out;
    for (int r = 0; r < g->Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->Cols(); ++c) {
            cells << g->TextMatrix(r, c);
            // Colours are noted for the data cells, leaving out the heading row and the number
            // column.
            if (r > 0 && c > 0) cells << g->cellForeColor(r, c).name();
        }
        // The height is part of the state because a hidden row is one with height 0.
        out << cells.join(QLatin1Char('|')) + QStringLiteral(" h=%1").arg(g->RowHeight(r));
    }
    const QTextCursor cursor = v->Text1->textCursor();
    const ViewerCounters& n = v->counters();
    out << QStringLiteral("cell %1,%2 sel %3,%4 top %5 col0 %6 hidden %7")
               .arg(g->Row())
               .arg(g->Col())
               .arg(g->RowSel())
               .arg(g->ColSel())
               .arg(g->TopRow())
               .arg(g->ColWidth(0))
               .arg(v->HiddenRowCount);
    out << QStringLiteral("records %1 top %2 bottom %3 selected %4 max %5")
               .arg(n.totalRecords)
               .arg(n.topRecord)
               .arg(n.bottomRecord)
               .arg(n.selectedRecord)
               .arg(v->MaxLiveDataRecords);
    out << v->Text1->toPlainText();
    // Anchor and position, rather than start and end, also tell in which direction the text was
    // selected.
    out << QStringLiteral("text selection %1,%2").arg(cursor.anchor()).arg(cursor.position());
    for (int panel = 1; panel <= 2; ++panel) out << v->statusPanelText(panel);
    return out;
}

void expectSameLiveView(FileViewer* expected, FileViewer* got, const std::string& when) {
    const QStringList want = liveViewState(expected), have = liveViewState(got);
    // Stops this helper when the lengths differ, because the loop below indexes both lists by the
    // length of the first. The calling test goes on.
    ASSERT_EQ(want.size(), have.size()) << when;
    for (qsizetype i = 0; i < want.size(); ++i) EXPECT_EQ(have[i], want[i]) << when << ", line " << i;
}

// Feeds the same records to two views, one directly and one through a batch, and compares their
// full state at the flush points. In between they may differ, since a batch may hold records back
// until it is flushed or ended.
TEST_F(ViewerTest, ABatchLeavesTheLiveViewAsOneRecordAtATimeDoes) {
    // Frames of a real capture with stray bytes, comments and script frames among them, long enough to pass the
    // text view's cap.
    const QList<QByteArray> frames = qmtest::captureFrames(qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin")));
    ASSERT_FALSE(frames.isEmpty());
    struct Record {
        QString data;
        int type;
        QString decoded;
    };
    QList<Record> records;
    for (int i = 0; i < 1400; ++i) {
        const QByteArray& f = frames[i % frames.size()];
        // The first match wins: records 5 and 102 are discarded bytes, 7 and 68 comments, 3 and 48
        // script messages, and the rest plain messages. The uneven steps spread the kinds over
        // different places in the batches.
        const int type = i % 97 == 5 ? qmItemDiscarded : i % 61 == 7 ? qmItemComment
                         : i % 45 == 3 ? qmItemMessage | qmItemSentByScript : qmItemMessage;
        const QString data = type == qmItemComment ? QStringLiteral("comment %1").arg(i) : BytesToHex(f);
        records.append({data, type, describeMessage(f, currentBusOptions())});
    }
    const struct {
        const char* name;
        int cap;
        bool paused;
        // The counts include the six records fed before the batch opens, so 7 means a flush after
        // the first batched record. An empty list leaves everything to endLiveBatch, 1394 records
        // in one go.
        std::vector<int> flushAfter;  // record counts after which the batch is flushed
    } cases[] = {
        {"cap 37, one batch", 37, false, {}},
        {"cap 37", 37, false, {7, 8, 40, 41, 300, 301, 900}},
        {"cap 1", 1, false, {9, 700}},
        {"no cap reached", 1'000'000, false, {10, 640, 641, 1000}},
        {"paused, cap 50", 50, true, {20, 120, 800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveSetting(QStringLiteral("ComMaxLiveDataRecords"), c.cap);
        host.paused = c.paused;
        FileViewer* single = shownLiveViewer();
        FileViewer* batched = shownLiveViewer();
        for (FileViewer* v : {single, batched}) {
            // A few records first, a filter hiding one of them, the current cell and a text selection set.
            for (int i = 0; i < 6; ++i) v->AddItem(kTs, records[i].data, records[i].type, records[i].decoded);
            // With a cap of 1 there is one record row, so rows 2 and 4 do not exist and this step
            // has to be left out.
            if (v->MSFlexGrid1->Rows() > 4) {
                v->MSFlexGrid1->setRowHeight(2, 0);
                // Setting the height does not go through the filter, so the count of hidden rows
                // is raised by hand to match. The hidden row is later dropped at the small caps,
                // and the count must then agree in both views.
                ++v->HiddenRowCount;
                v->MSFlexGrid1->setRow(4);
            }
            v->MSFlexGrid1->setCol(3);
            QTextCursor cursor = v->Text1->textCursor();
            cursor.setPosition(30);
            cursor.setPosition(45, QTextCursor::KeepAnchor);
            v->Text1->setTextCursor(cursor);
        }
        // Both views have to start out equal, or a later difference could not be put down to the
        // batch.
        ASSERT_EQ(liveViewState(single), liveViewState(batched));
        batched->beginLiveBatch();
        size_t nextFlush = 0;
        for (int i = 6; i < records.size(); ++i) {
            const Record& r = records[i];
            const QString ts = QStringLiteral("2024-05-01 10:00:%1.123").arg(i % 60, 2, 10, QLatin1Char('0'));
            single->AddItem(ts, r.data, r.type, r.decoded);
            batched->AddItem(ts, r.data, r.type, r.decoded);
            // The index starts at 0, so i + 1 is the number of records fed so far. The list has to
            // be in rising order, because an entry already passed would never match.
            if (nextFlush < c.flushAfter.size() && i + 1 == c.flushAfter[nextFlush]) {
                ++nextFlush;
                batched->flushLiveBatch();
                expectSameLiveView(single, batched, "after " + std::to_string(i + 1));
            }
        }
        batched->endLiveBatch();
        expectSameLiveView(single, batched, "at the end");
    }
}

TEST_F(ViewerTest, ClearingTheLiveViewDropsTheRecordsOfAnOpenBatch) {
    FileViewer* v = shownLiveViewer();
    v->beginLiveBatch();
    v->AddItem(kTs, QStringLiteral("before"), qmItemComment);
    // The batch is still open and may hold the first record unwritten. Clearing must discard it
    // and restart the numbering but leave the batch usable, so the next record goes in as number
    // 1.
    v->clearDataViewer();
    v->AddItem(kTs, QStringLiteral("after"), qmItemComment);
    v->endLiveBatch();
    EXPECT_EQ(v->MSFlexGrid1->Rows(), 2);
    EXPECT_EQ(v->MSFlexGrid1->TextMatrix(1, 6), QStringLiteral("after"));
    EXPECT_EQ(v->counters().totalRecords, 1);
    EXPECT_FALSE(v->Text1->toPlainText().contains(QStringLiteral("before")));
}

// A wider number column (at records 1,000 and 10,000) or a column the user widened past the view brings a
// horizontal scroll bar, and one row fewer fits: the view following the bus still shows its newest record whole
// after every batch, and a paused view stays where it is.
TEST_F(ViewerTest, TheNewestRecordStaysWhollyInViewWhenAScrollBarComes) {
    const struct {
        const char* name;
        int first;                              // records fed in large batches before the checked ones
        std::function<void(FileViewer*)> then;  // what the user does next
        int last;                               // the checked records go up to this one
        int batch;                              // records per checked batch; 0: one record at a time, no batch
        bool paused;
    } cases[] = {
        {"past record 999", 996, {}, 1009, 4, false},
        {"past record 999, one record at a time", 996, {}, 1004, 0, false},
        // Resized, the window fits its columns again: the scroll bar comes with record 10,000.
        {"past record 9,999", 9'994, [](FileViewer* v) { v->resize(v->width() + 40, v->height()); }, 10'009, 4,
         false},
        {"the data column widened past the view by the user", 40,
         [](FileViewer* v) {
             FlexGrid* g = v->MSFlexGrid1;
             g->horizontalHeader()->resizeSection(g->Cols() - 2, g->viewport()->width() + 100);
         },
         52, 3, false},
        {"paused past record 999", 996, [](FileViewer* v) { v->MSFlexGrid1->setTopRow(900); }, 1009, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileViewer* v = shownLiveViewer();
        FlexGrid* g = v->MSFlexGrid1;
        // The view holds a whole number of rows: a scroll bar that comes takes the room of one.
        v->resize(v->width(), v->height() - g->viewport()->height() % g->verticalHeader()->defaultSectionSize());
        QApplication::processEvents();
        // Makes sure the resize gave a view without a partly shown row. With a remainder, the
        // scroll bar could fit into the spare pixels and the case would prove nothing.
        ASSERT_EQ(g->viewport()->height() % g->verticalHeader()->defaultSectionSize(), 0);
        int fed = 0;
        // Feeds records until the given total is reached, as one batch or one by one. The count
        // lives outside the function, so successive calls carry on the numbering.
        const auto feed = [&](int upTo, bool batched) {
            if (batched) v->beginLiveBatch();
            for (; fed < upTo; ++fed) v->AddItem(kTs, QStringLiteral("r%1").arg(fed + 1), qmItemComment);
            if (batched) v->endLiveBatch();
            // The view as it is drawn: a scroll bar shows itself only once events ran.
            QApplication::processEvents();
        };
        while (fed < c.first) feed(qMin(fed + 5000, c.first), true);
        // The pause starts after the large fill, so that the fill itself still runs in a view that
        // follows the newest record.
        host.paused = c.paused;
        if (c.then) c.then(v);
        QApplication::processEvents();
        const int pausedTop = g->TopRow();
        while (fed < c.last) {
            // A batch size of 0 still moves on by one record, or the loop would never end. The
            // steps may overshoot the last record: from 996 in fours they reach 1000, 1004, 1008
            // and 1012.
            feed(fed + qMax(c.batch, 1), c.batch > 0);
            SCOPED_TRACE(fed);
            const int newest = g->Rows() - 1;
            // The number in the cell is compared with the records fed, not with the row, because
            // the two part once the cap drops old rows.
            ASSERT_EQ(g->TextMatrix(newest, 0), QString::number(fed));
            if (c.paused) {
                EXPECT_EQ(g->TopRow(), pausedTop);
                continue;
            }
            const QRect shown = g->visualRect(g->model()->index(newest - 1, 0));
            EXPECT_GE(shown.top(), 0);
            // The bottom of a QRect is its last pixel line, so a row that is wholly in view may
            // reach height - 1 at most.
            EXPECT_LE(shown.bottom(), g->viewport()->height() - 1);
        }
        // Without the scroll bar the checks above would have passed without meeting the situation
        // they are for.
        EXPECT_TRUE(g->horizontalScrollBar()->isVisible());
        v->close();
    }
}

// ---- Frames from the bus while the view is off the screen ----

// A live view that is hidden or minimised keeps the frames it takes, lays nothing out for them, and shows them all
// once it is shown again; one that keeps a great many shows them without waiting.
TEST_F(ViewerTest, ALiveViewOffTheScreenShowsItsFramesWhenShownAgain) {
    const struct {
        const char* name;
        std::function<void(FileViewer*)> leave, back;
    } cases[] = {
        {"hidden", [](FileViewer* v) { v->hide(); }, [](FileViewer* v) { v->show(); }},
        {"minimised", [](FileViewer* v) { v->showMinimized(); }, [](FileViewer* v) { v->showNormal(); }},
    };
    const QByteArray frame = qmtest::frameOf("50 04 68 32 11");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qmtest::RecordingFrameSource frames;
        // The host gets a pointer to a local object, so the view is closed and the pointer reset
        // before the pass ends.
        host.frames = &frames;
        FileViewer* v = shownLiveViewer();
        ASSERT_TRUE(frames.isActive(FrameSlot::LiveView));
        frames.deliver(frame);
        // A frame may be shown some time after its delivery, so the test waits for the count
        // instead of reading it at once.
        ASSERT_TRUE(qmtest::waitUntil([&] { return v->counters().totalRecords == 1; }));

        c.leave(v);
        QApplication::processEvents();
        for (int i = 0; i < 5; ++i) frames.deliver(frame);
        // Gives a timer running at the screen's pace time to fire. The count must still be 1
        // afterwards, which shows that the five frames are kept and not yet laid out.
        qmtest::runTimersDueWithin(2 * kScreenPaceMs);
        EXPECT_EQ(v->counters().totalRecords, 1);
        EXPECT_EQ(v->MSFlexGrid1->Rows() - 1, 1);

        c.back(v);
        // The one record from before and the five kept ones make 6, so nothing was lost while the
        // view was away.
        ASSERT_TRUE(qmtest::waitUntil([&] { return v->counters().totalRecords == 6; }));
        EXPECT_EQ(v->MSFlexGrid1->Rows() - 1, 6);
        EXPECT_EQ(v->MSFlexGrid1->TextMatrix(6, 0), QStringLiteral("6"));

        // Off the screen for long: what it keeps is bounded, shown as it reaches the bound.
        c.leave(v);
        QApplication::processEvents();
        // The frame that fills the store to kMaxKept must itself bring out the kept ones. The
        // count is therefore read straight after the loop, with no wait and with the view still
        // off the screen.
        for (qsizetype i = 0; i < LiveAppend::kMaxKept; ++i) frames.deliver(frame);
        EXPECT_EQ(v->counters().totalRecords, 6 + LiveAppend::kMaxKept);
        const FlexGrid* g = v->MSFlexGrid1;
        EXPECT_EQ(g->TextMatrix(g->Rows() - 1, 0), QString::number(6 + LiveAppend::kMaxKept));
        v->close();
        host.frames = nullptr;
    }
}

}  // namespace
