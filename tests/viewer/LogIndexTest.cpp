#include "link/LinkState.h"
#include "viewer/LogIndex.h"

#include "bus/Decoder.h"
#include "frame/core/Cp1252.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"

#include "LogReaderFixtures.h"
#include "LogRecordLines.h"
#include "support/ErrorMatchers.h"
#include "support/FileBytes.h"
#include "support/ProgramStateGuard.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <optional>
#include <cstring>
#include <random>

using namespace qm;

namespace {

const QString kIndexTime = QStringLiteral("2012-09-15 08:04:31.045");

QByteArray logLine(const char* text) { return (kIndexTime + QStringLiteral(":  ") + QLatin1String(text)).toLatin1(); }

// A read-only device of `size` bytes, one line repeated, that holds none of them; optionally failing from `failAt`.
class RepeatedLineDevice : public QIODevice {
public:
    RepeatedLineDevice(QByteArray line, qint64 size, qint64 failAt = -1)
        : line_(std::move(line)), size_(size), failAt_(failAt) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }
    bool seek(qint64 pos) override {
        at_ = pos;
        return QIODevice::seek(pos);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (failAt_ >= 0 && at_ >= failAt_) {
            setErrorString(QStringLiteral("device gone"));
            return -1;
        }
        const qint64 count = std::min(maxSize, size_ - at_);
        for (qint64 done = 0; done < count;) {
            const qint64 from = (at_ + done) % line_.size();
            const qint64 piece = std::min(count - done, line_.size() - from);
            std::memcpy(data + done, line_.constData() + from, size_t(piece));
            done += piece;
        }
        at_ += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray line_;
    qint64 size_;
    qint64 failAt_;
    qint64 at_ = 0;
};

// What the indexing showed: its start, each percentage and the last line, and its close.
class RecordingProgress : public JobProgress {
public:
    void start(const QString& caption, const QString& label, Cancel) override {
        startCaption = caption;
        startLabel = label;
        ++starts;
    }
    void advance(int percent, const QString& label) override {
        percents.push_back(percent);
        lastLabel = label;
    }
    bool cancelled() const override { return false; }
    void close() override { ++finishes; }

    int starts = 0;
    int finishes = 0;
    QString startCaption, startLabel, lastLabel;
    std::vector<int> percents;
};

LogFileIndex indexOf(const QByteArray& bytes, JobProgress* progress = nullptr) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return loadFileIndex(buffer, QStringLiteral("test.log"), progress);
}

// Every record's line, read back through its position.
QStringList recordLines(const QByteArray& bytes, const LogFileIndex& index) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList lines;
    for (qint32 n = 1; n <= index.totalRecords(); ++n) lines << qmtest::readLogLine(buffer, index.offsetOf(n));
    return lines;
}

// A log's lines as plain splitting gives them: CR LF, LF and CR alone each end a line.
struct ReferenceLine {
    qint64 offset;
    QByteArray bytes;
};
std::vector<ReferenceLine> referenceLines(const QByteArray& bytes) {
    std::vector<ReferenceLine> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
        lines.push_back({start, bytes.sliced(start, end - start)});
        start = end + (bytes.mid(end, 2) == "\r\n" ? 2 : 1);
    }
    return lines;
}

// The index as plain line splitting gives it, for comparing with the chunked pass. A last line without its line
// end is kept as discarded data is.
std::vector<std::pair<qint64, quint8>> referenceIndex(const QByteArray& bytes) {
    std::vector<std::pair<qint64, quint8>> records;
    quint8 previous = NotARecord;
    const std::vector<ReferenceLine> lines = referenceLines(bytes);
    for (const ReferenceLine& line : lines) {
        const QByteArrayView head = QByteArrayView(line.bytes).first(std::min(line.bytes.size(), kMaxLogLineBytes));
        const quint8 type = LogFileRecordType(head);
        if (type == WarningRecord && previous == MessageRecord && isDiscardWarning(head))
            records.back().second = WarningRecord;
        previous = type;
        const bool unended = &line == &lines.back() && line.offset + line.bytes.size() == bytes.size();
        if (type != NotARecord) records.emplace_back(line.offset, unended ? quint8(WarningRecord) : type);
    }
    return records;
}

}  // namespace

TEST(LogFileRecordType, ClassifiesLines) {
    struct Case {
        const char* line;
        quint8 type;
    };
    const QString t = kIndexTime + QStringLiteral(":  ");
    const Case cases[] = {
        {"3B 05 3F A0 01 02 99", MessageRecord},
        {"   3B 05 3F A0 01 02 99   ", MessageRecord},
        {"ZZ YY XX WW", MessageRecord},  // the shape decides; the cells show it as text
        {"! GT   --> RAD : Device status request", CommentRecord},
        {"!", CommentRecord},
        {"' note", CommentRecord},
        {"/ note", CommentRecord},
        {"! WARNING: Discarded 3 bytes: [01 02 03]", WarningRecord},
        {"!warning", WarningRecord},
        {"/   WaRnInG later", WarningRecord},
        {"! WARN", CommentRecord},
        {"! Be warned", CommentRecord},
        {"WARNING: no comment mark", NotARecord},
        {"GT   --> RAD : Device status request", NotARecord},
        {"3B 05 3F", NotARecord},
        {"3B05 3FA0 01", NotARecord},
        {"", CommentRecord},  // a time stamp with nothing after it
        {"    ", CommentRecord},
        {"next:  3B 05 3F A0 01", NotARecord},  // the first separator ends the time stamp
    };
    for (const Case& c : cases) {
        const QString line = t + QLatin1String(c.line);
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(LogFileRecordType(line), c.type);
        EXPECT_EQ(LogFileRecordType(QByteArrayView(toCp1252(line))), c.type);
    }
    for (const char* line : {"no time stamp here", "", "2012-09-15 08:04:31.045: 3B 05 3F A0 01"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(LogFileRecordType(QString::fromLatin1(line)), CommentRecord);
    }
}

TEST(LoadFileIndex, KeepsPositionAndTypeOfEveryRecord) {
    const QByteArray bytes = logLine("3B 05 3F A0 01 02 99") + "\r\n" +
                             logLine("! GT   --> RAD : Data") + "\r\n" +
                             logLine("GT   --> RAD : left out") + "\r\n" +  // not a record: no gap in numbers
                             "line without time stamp\n" +                  // LF alone ends a line too
                             "\r\n" +                                       // an empty line is a comment
                             logLine("! WARNING: Discarded 1 bytes: [00]") + "\r\n" +
                             logLine("! last line, no line end");
    const LogFileIndex index = indexOf(bytes);
    ASSERT_EQ(index.totalRecords(), 6);
    EXPECT_EQ(index.recordTypes, (std::vector<quint8>{1, 2, 2, 2, 3, 3}));  // the last line cut: as discarded
    EXPECT_EQ(index.offsetOf(1), 0);
    EXPECT_EQ(index.offsetOf(2), bytes.indexOf(logLine("! GT")));
    EXPECT_EQ(index.offsetOf(3), bytes.indexOf("line without"));
    EXPECT_EQ(recordLines(bytes, index),
              (QStringList{QString::fromLatin1(logLine("3B 05 3F A0 01 02 99")),
                           QString::fromLatin1(logLine("! GT   --> RAD : Data")), "line without time stamp", "",
                           QString::fromLatin1(logLine("! WARNING: Discarded 1 bytes: [00]")),
                           QString::fromLatin1(logLine("! last line, no line end"))}));
    EXPECT_FALSE(index.largeFileMode);
    EXPECT_QM_ERROR(index.offsetOf(0), err::SubscriptOutOfRange);
    EXPECT_QM_ERROR(index.typeOf(7), err::SubscriptOutOfRange);
}

TEST(LoadFileIndex, MatchesPlainLineSplittingAcrossReadChunks) {
    std::mt19937 random(20120915);
    QByteArray bytes;
    const auto add = [&](const QByteArray& line) {
        bytes += line;
        const unsigned end = random() % 8;
        bytes += end == 0 ? "\n" : end == 1 ? "\r" : "\r\n";
    };
    // A CR LF split between the first two read chunks.
    const QByteArray frameLine = logLine("3B 05 3F A0 01 02 99");
    while (bytes.size() < (1 << 20) - 200) add(frameLine);
    bytes += QByteArray((1 << 20) - 1 - bytes.size(), 'x') + "\r\n";
    const QByteArray kinds[] = {frameLine, logLine("! GT   --> RAD : Data"),
                                logLine("GT   --> RAD : left out"), logLine("! WARNING: x"), QByteArray(),
                                "\xE4\xF6\xFC 8-bit text", logLine("! WARNING: Discarded 7 bytes: [3B 05 3F]")};
    while (bytes.size() < 3 * (1 << 20)) {
        const unsigned pick = random() % 40;
        if (pick == 0)
            add(kinds[1] + QByteArray(70'000 + random() % 140'000, 'y'));  // beyond the kept part
        else
            add(kinds[pick % std::size(kinds)]);
    }
    bytes += "\xE4 last";

    const LogFileIndex index = indexOf(bytes);
    const auto expected = referenceIndex(bytes);
    ASSERT_EQ(size_t(index.totalRecords()), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(index.recordOffsets[i], expected[i].first) << "record " << i + 1;
        ASSERT_EQ(index.recordTypes[i], expected[i].second) << "record " << i + 1;
    }
    const std::vector<qint64> offsets = index.recordOffsets.all();
    const qint64 boundaryRecord =
        std::find(offsets.begin(), offsets.end(), bytes.indexOf(QByteArray(64, 'x'))) - offsets.begin() + 1;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(qmtest::readLogLine(buffer, index.offsetOf(qint32(boundaryRecord))),
              QString((1 << 20) - 1 - index.offsetOf(qint32(boundaryRecord)), QLatin1Char('x')));
    EXPECT_EQ(index.offsetOf(qint32(boundaryRecord) + 1), (1 << 20) + 1);
    EXPECT_EQ(qmtest::readLogLine(buffer, index.recordOffsets.back()), QString::fromUtf8("ä last"));
}

TEST(LoadFileIndex, OddLinesGetTheTypeOfTheirLineAlone) {
    // Lines the indexer could take for an ordinary record by a few bytes at fixed places.
    const QByteArray stamp = kIndexTime.toLatin1();
    const QByteArray cases[] = {
        "", "x", "2012-09-15", stamp, stamp + ":", stamp + ": ", stamp + ":  ", stamp + ":   ", stamp + ":     ",
        stamp + ": 3B 05 3F A0 01", stamp + ";  3B 05 3F A0 01", stamp + " :  3B 05 3F A0 01",
        "2012-09-15 08:04:31.04:  3B 05 3F A0 01", "2012-09-15 08:04:31.0456:  3B 05 3F A0 01",
        "2012-09-15 08:  :31.045:  3B 05 3F A0 01",  // an earlier separator ends the time stamp
        "a time stamp far longer than the usual one:  3B 05 3F A0 01", "no time stamp, 3B 05 3F A0 01 02 99",
        logLine("3B 05 3F"), logLine("3B 05 3F "), logLine("3B 05 3F A"), logLine(" 3B 05 3F A0"),
        logLine("3B 05 3F A0 01 "), logLine("3B 053F A0 01"), logLine("GT   --> RAD : x"), logLine("AB  --> CD"),
        logLine("!"), logLine("! "), logLine("!W"), logLine("!WARNIN"), logLine("!WARNING"), logLine("! WARNING"),
        logLine("! WARNIN"), logLine("!  WARNING"), logLine("!   warning"), logLine("/wArNiNg x"),
        logLine("' WARNINGS"), logLine("! WARNING "), logLine("! WARN ING"), logLine("! \xD7" "ARNING"),
        logLine("! WARNING: Discarded 2 bytes: [FF 00]"), stamp + QByteArray(":  \0 WARNING", 13),
        stamp + QByteArray(":\0  3B 05 3F A0", 15), logLine("3B 05\0 3F A0"),
        logLine("3B 05 3F A0 ") + QByteArray(kMaxLogLineBytes, ' ') + "x",  // kept part ends in blanks
        logLine("! WARNING ") + QByteArray(kMaxLogLineBytes, 'w'),
    };
    const char* const lineEnds[] = {"\r\n", "\n", "\r"};
    // Each case after every kind of line end and at many places of the 64-byte blocks and the read chunks; a
    // line of separators and blanks before the chunk borders leaves them behind the kept part of later lines.
    std::mt19937 random(7);
    QByteArray bytes;
    int turn = 0;
    while (bytes.size() < 3 * (1 << 20)) {
        if (turn % 500 == 0) bytes += QByteArray(100'000, ' ') + ":  WARNING  :  " + lineEnds[turn % 3];
        for (const QByteArray& line : cases) {
            bytes += QByteArray(qsizetype(random() % 70), '-') + lineEnds[random() % 3];
            bytes += line;
            bytes += lineEnds[++turn % 3];
        }
    }
    bytes += cases[std::size(cases) - 7];  // the last line without a line end

    const LogFileIndex index = indexOf(bytes);
    const auto expected = referenceIndex(bytes);
    ASSERT_EQ(size_t(index.totalRecords()), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(index.recordOffsets[i], expected[i].first) << "record " << i + 1;
        ASSERT_EQ(index.recordTypes[i], expected[i].second)
            << "record " << i + 1 << ": " << bytes.mid(expected[i].first, 60).toStdString();
    }
}

TEST(LogLineReader, SplitsAtEveryKindOfLineEndWhateverTheChunkSize) {
    const QByteArray bytes = QByteArray("crlf\r\nlf\ncr\r\r\n\n\rcr-lf split\r") + "\n" + QByteArray(40, 'L') +
                             "\r" + QByteArray(255, 'M') + "\r\n\xE4 no line end";
    const std::vector<ReferenceLine> expected = referenceLines(bytes);
    ASSERT_EQ(expected.size(), 10u);
    for (const qsizetype chunk : {1, 2, 3, 7, 16, 63, 64, 65, 100, 1 << 16}) {
        SCOPED_TRACE(chunk);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        LogLineReader reader(buffer, chunk);
        LogLineReader::Line line;
        for (const ReferenceLine& want : expected) {
            ASSERT_TRUE(reader.next(line));
            EXPECT_EQ(line.offset, want.offset);
            EXPECT_EQ(line.length, want.bytes.size());
            EXPECT_EQ(line.head, want.bytes);
        }
        EXPECT_FALSE(reader.next(line));

        // The same lines in one pass; the CR LF after 255 bytes straddles the 64-byte blocks it looks at.
        buffer.seek(0);
        LogLineReader whole(buffer, chunk);
        std::vector<ReferenceLine> taken;
        whole.forEachLine([&](const LogLineReader::Line& l) {
            EXPECT_EQ(l.length, l.head.size());
            taken.push_back({l.offset, l.head.toByteArray()});
        });
        ASSERT_EQ(taken.size(), expected.size());
        for (size_t i = 0; i < taken.size(); ++i) {
            EXPECT_EQ(taken[i].offset, expected[i].offset) << "line " << i;
            EXPECT_EQ(taken[i].bytes, expected[i].bytes) << "line " << i;
        }
    }
}

TEST(LoadFileIndex, LogsThatMisledTheViewerGiveTheRightRecords) {
    for (const qmtest::LogReaderCase& c : qmtest::logReaderCases()) {
        SCOPED_TRACE(c.name);
        const LogFileIndex index = indexOf(c.log);
        EXPECT_EQ(index.recordTypes, c.recordTypes);
        QStringList kept;
        for (const ReferenceLine& line : referenceLines(c.log))
            if (LogFileRecordType(QByteArrayView(line.bytes)) != NotARecord) kept << fromCp1252(line.bytes);
        EXPECT_EQ(recordLines(c.log, index), kept);
    }
}

TEST(LoadFileIndex, LongLinesAreCutAndNeverHeldWhole) {
    // A file without line ends is one record; only its first 64 KiB are ever read as a line.
    const QByteArray noLineEnds = logLine("3B 05 3F A0 01 02 99 ") + QByteArray(3 << 20, 'A');
    const LogFileIndex one = indexOf(noLineEnds);
    ASSERT_EQ(one.totalRecords(), 1);
    EXPECT_EQ(one.recordTypes[0], WarningRecord);  // a line without its end: its text, never a frame
    const QString line = recordLines(noLineEnds, one).front();
    EXPECT_EQ(line.size(), kMaxLogLineBytes);
    EXPECT_TRUE(line.startsWith(QString::fromLatin1(logLine("3B 05"))));
    EXPECT_EQ(indexOf(noLineEnds + "\r\n").recordTypes, std::vector<quint8>{MessageRecord});  // by its first 64 KiB

    for (const qsizetype longLength : {qsizetype(200'000), kMaxLogLineBytes + 1}) {
        SCOPED_TRACE(longLength);
        const QByteArray afterLong = QByteArray(longLength, 'z') + "\r\n" + logLine("! next") + "\r\n";
        const LogFileIndex two = indexOf(afterLong);
        ASSERT_EQ(two.totalRecords(), 2);
        EXPECT_EQ(two.offsetOf(2), longLength + 2);
        EXPECT_EQ(recordLines(afterLong, two),
                  (QStringList{QString(kMaxLogLineBytes, QLatin1Char('z')), QString::fromLatin1(logLine("! next"))}));
    }
}

TEST(LoadFileIndex, FileWithoutRecordsOrUnreadableFails) {
    for (const QByteArray& bytes : {QByteArray(), logLine("GT   --> RAD : x") + "\r\n" + logLine("WARNING")}) {
        const auto error = qmtest::raisedBy([&] { indexOf(bytes); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->number(), err::SubscriptOutOfRange);
        EXPECT_TRUE(error->source().startsWith(QStringLiteral("loadFileIndex."))) << error->what();
    }
    QBuffer closed;
    EXPECT_QM_ERROR(loadFileIndex(closed, QStringLiteral("x.log")), 75);

    QTemporaryDir dir;
    const auto missing = qmtest::raisedBy([&] { loadFileIndex(dir.filePath(QStringLiteral("missing.log"))); });
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->number(), 75);
    EXPECT_TRUE(missing->description().contains(QStringLiteral("missing.log")));

    RecordingProgress progress;
    RepeatedLineDevice failing(logLine("! x") + "\r\n", kLargeLogFileBytes, 5 << 20);
    EXPECT_QM_ERROR(loadFileIndex(failing, QStringLiteral("big.log"), &progress), 75);
    EXPECT_EQ(progress.finishes, 1);  // the progress window does not stay behind
}

TEST(LoadFileIndex, ReadsAFileFromDisk) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quillmar_Log_20120915_080431.log"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray bytes = logLine("3B 05 3F A0 01 02 99") + "\r\n" + logLine("! GT   --> RAD : Data") + "\r\n";
    file.write(bytes);
    file.close();
    const LogFileIndex index = loadFileIndex(path);
    EXPECT_EQ(index.recordOffsets.all(), (std::vector<qint64>{0, bytes.indexOf(logLine("! GT"))}));
    EXPECT_EQ(index.recordTypes, (std::vector<quint8>{MessageRecord, CommentRecord}));
}

// Only lines added after the bytes indexed leave every record where it was; any other change, also one at either
// end of a file that has grown, or a rewrite of the same size, does not.
TEST(LogFileState, OnlyLinesAddedAtTheEndKeepTheIndex) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bus.log"));
    QByteArray original;
    for (int i = 0; i < 400; ++i) original += logLine(("! comment " + QByteArray::number(i)).constData()) + "\r\n";
    const QByteArray added = logLine("3B 05 3F A0 01 02 99") + "\r\n";
    const auto rewrite = [&](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.flush();
        // A new time however fast the test runs: the file system's clock moves in steps of milliseconds.
        file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    };
    const auto changedAt = [&](qsizetype at) {
        QByteArray bytes = original + added;
        bytes[at] = 'X';
        return bytes;
    };
    const struct {
        const char* name;
        std::function<void()> change;
        LogFileState state;
    } cases[] = {
        {"left alone", [] {}, LogFileState::Unchanged},
        {"lines added", [&] { rewrite(original + added); }, LogFileState::Grown},
        {"lines added, the first byte changed", [&] { rewrite(changedAt(0)); }, LogFileState::Changed},
        {"lines added, the last byte indexed changed", [&] { rewrite(changedAt(original.size() - 3)); },
         LogFileState::Changed},
        {"rewritten at the same size", [&] { rewrite(QByteArray(original).replace("comment", "Comment")); },
         LogFileState::Changed},
        {"cut short", [&] { rewrite(original.left(original.size() / 3)); }, LogFileState::Changed},
        {"deleted", [&] { QFile::remove(path); }, LogFileState::Changed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(original);
        }
        const LogFileIndex index = loadFileIndex(path);
        EXPECT_EQ(index.stamp.size, original.size());
        c.change();
        EXPECT_EQ(logFileState(path, index.stamp), c.state);
    }
}

// A file that grew, its added lines indexed, has the index a new index of its whole lines would have, and the stamp
// of all its bytes: also where its last line or line end was still being written when it was indexed or looked at
// again, and where a discard warning follows the last frame indexed. The records that changed are told.
TEST(ExtendFileIndex, GivesTheIndexOfTheGrownFilesWholeLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bus.log"));
    const QString wholePath = dir.filePath(QStringLiteral("whole.log"));
    QByteArray original;
    for (int i = 0; i < 300; ++i) original += logLine(i % 3 ? "! a comment" : "50 04 68 32 11 1F") + "\r\n";
    const QByteArray added = logLine("3B 05 3F A0 01 02 99") + "\r\n" + logLine("! comment added") + "\r\n";
    const QByteArray discard = logLine("! WARNING: Discarded 6 bytes: [50 04 68 32 11 1F]") + "\r\n";
    const qsizetype frameBytes = 26 + 12;  // a frame's line cut inside its hex text: "3B 05 3F A0 " is a frame
    const struct {
        const char* name;
        QByteArray indexed, later;
        qint32 firstRead;  // the record after those of `indexed`, or its last one or two, read again
        qint32 firstChanged;
    } cases[] = {
        {"whole lines", original, added, 301, 0},
        // Its start is no record yet: the last comment is read again.
        {"the last line finished later", original + added.left(30), added.mid(30), 300, 0},
        // The line before it is a frame: read again with it.
        {"the last line end finished later", original + added.chopped(1), "\n", 301, 0},
        {"a discard warning after the last frame", original + logLine("50 04 68 32 11 1F") + "\r\n", discard, 301,
         301},
        // Indexed as the last record of a file read whole, the cut frame is read again once whole.
        {"a half-written frame finished later", original + added.left(frameBytes), added.mid(frameBytes), 301, 301},
        // Once the file grows, a line without its line end is no record: the cut frame goes until it ends.
        {"a half-written frame written on", original + added.left(frameBytes), added.mid(frameBytes, 3), 301, 301},
        {"a frame added half-written", original, added.left(frameBytes + 3), 301, 0},
        // A frame that a half-written discard warning made discarded data is a frame while the warning waits.
        {"a half-written discard warning written on", original + logLine("50 04 68 32 11 1F") + "\r\n" +
             discard.left(50), discard.mid(50, 4), 301, 301},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qmtest::writeFileBytes(path, c.indexed);
        LogFileIndex index = loadFileIndex(path);
        const LogFileIndex before = index;
        qmtest::appendFileBytes(path, c.later);
        ASSERT_EQ(logFileState(path, index.stamp), LogFileState::Grown);
        EXPECT_EQ(extendFileIndex(index, path), c.firstRead);
        EXPECT_EQ(firstChangedRecord(before, index, c.firstRead), c.firstChanged);
        const QByteArray bytes = c.indexed + c.later;
        qmtest::writeFileBytes(wholePath, qmtest::wholeLines(bytes));
        const LogFileIndex fresh = loadFileIndex(wholePath);
        EXPECT_EQ(index.recordOffsets.all(), fresh.recordOffsets.all());
        EXPECT_EQ(index.recordTypes, fresh.recordTypes);
        EXPECT_FALSE(index.lastRecordUnended);
        EXPECT_EQ(index.stamp.size, bytes.size());
        EXPECT_EQ(index.stamp.head, bytes.first(4096));
        EXPECT_EQ(index.stamp.tail, bytes.last(4096));
        EXPECT_EQ(logFileState(path, index.stamp), LogFileState::Unchanged);
    }
}

// A file read whole may be one that is no longer written: its last line counts without its line end. Cut where
// it may be, it is kept as discarded data is: a warning record, whatever its text.
TEST(LoadFileIndex, TakesALastLineWithoutItsLineEndAsARecord) {
    const QByteArray frame = logLine("3B 05 3F A0 01 02 99");
    const QByteArray comment = logLine("! a comment") + "\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
        std::vector<quint8> types;
        bool unended;
    } cases[] = {
        {"a frame last", comment + frame, {CommentRecord, WarningRecord}, true},
        {"a frame cut inside its bytes last", comment + frame.chopped(4), {CommentRecord, WarningRecord}, true},
        {"a comment last", frame + "\r\n" + comment.chopped(2), {MessageRecord, WarningRecord}, true},
        {"a frame and its line end last", comment + frame + "\r\n", {CommentRecord, MessageRecord}, false},
        {"a frame ended by a CR last", comment + frame + "\r", {CommentRecord, MessageRecord}, false},
        {"a line that is no record last", comment + logLine("GT   --> RAD : left out"), {CommentRecord}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LogFileIndex index = indexOf(c.bytes);
        EXPECT_EQ(index.recordTypes, c.types);
        EXPECT_EQ(index.lastRecordUnended, c.unended);
    }
}

// The bus log is written in batches, so the viewer may index a file cut at any byte and look at it again at any
// later byte, then once more at its end. Wherever the cut before the last look is, each look takes the file for one
// that has only grown, and the grown index is the one a new index of the file's whole lines has, its stamp that of
// all its bytes: a frame followed by part of its discard warning, the rest written later, is no frame; a first
// line cut where it is no record (a frame's first bytes after its time stamp) leaves no record, and the next look
// reads it from its start.
TEST(ExtendFileIndex, GrownFromEveryByteEqualsANewIndexOfItsWholeLines) {
    const QByteArray frame = logLine("3B 05 3F A0 01 02 99") + "\r\n";
    const QByteArray comment = logLine("! logging started") + "\r\n";
    const struct {
        const char* name;
        QByteArray log;
        std::vector<quint8> types;
    } logs[] = {
        {"a discard warning after a frame",
         comment + logLine("33 44 55 66 77") + "\r\n" + logLine("! WARNING: Discarded 5 bytes: [33 44 55 66 77]") +
             "\r\n" + frame,
         {CommentRecord, WarningRecord, WarningRecord, MessageRecord}},
        // Copied from the middle of a log: its first line is the end of a frame's, from inside the time stamp.
        {"a log that starts mid-line", frame.sliced(12) + comment + frame,
         {MessageRecord, CommentRecord, MessageRecord}},
        {"a frame after a line that is no record", logLine("GT   --> RAD : Data") + "\r\n" + frame + comment,
         {MessageRecord, CommentRecord}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bus.log"));
    for (const auto& c : logs) {
        SCOPED_TRACE(c.name);
        const QByteArray& log = c.log;
        ASSERT_LT(log.size(), 4096);  // the stamp's samples are the whole of each part
        // A new index of each start of the log; none where it holds no record.
        std::vector<std::optional<LogFileIndex>> fresh(size_t(log.size()) + 1);
        for (qsizetype cut = 1; cut <= log.size(); ++cut) {
            qmtest::writeFileBytes(path, log.first(cut));
            try {
                fresh[size_t(cut)] = loadFileIndex(path);
            } catch (const QmError& e) {
                ASSERT_TRUE(isLogWithoutRecords(e)) << e.description().toStdString();
            }
        }
        ASSERT_TRUE(fresh.back());
        ASSERT_EQ(fresh.back()->recordTypes, c.types);
        const auto expectNewIndex = [&](const LogFileIndex& grown, qsizetype cut) {
            if (const std::optional<LogFileIndex>& f = fresh[size_t(qmtest::wholeLines(log.first(cut)).size())]) {
                EXPECT_EQ(grown.recordOffsets.all(), f->recordOffsets.all());
                EXPECT_EQ(grown.recordTypes, f->recordTypes);
            } else {
                EXPECT_EQ(grown.totalRecords(), 0);
            }
            EXPECT_EQ(grown.stamp.size, cut);
            EXPECT_EQ(grown.stamp.head, log.first(cut));
            EXPECT_EQ(grown.stamp.tail, log.first(cut));
        };
        const auto grow = [&](LogFileIndex& index, qsizetype from, qsizetype to) {
            qmtest::appendFileBytes(path, log.sliced(from, to - from));
            EXPECT_EQ(logFileState(path, index.stamp), LogFileState::Grown);
            extendFileIndex(index, path);
            expectNewIndex(index, to);
        };
        // Indexed at the first byte or at the one before, looked at again at every byte.
        for (qsizetype second = 2; second <= log.size() && !HasFailure(); ++second) {
            std::vector<qsizetype> firsts{1};
            if (second > 2) firsts.push_back(second - 1);
            for (const qsizetype first : firsts) {
                if (!fresh[size_t(first)]) continue;  // a log without records is not opened
                SCOPED_TRACE((QByteArray("indexed up to ") + log.first(first).toPercentEncoding(" :!") +
                              ", then up to " + log.first(second).toPercentEncoding(" :!"))
                                 .toStdString());
                qmtest::writeFileBytes(path, log.first(first));
                LogFileIndex grown = loadFileIndex(path);
                grow(grown, first, second);
                if (second < log.size()) grow(grown, second, log.size());
            }
        }
    }
}

TEST(LoadFileIndex, LargeFilesFromDiskMatchPlainLineSplitting) {
    // A large file is read from its mapped pages up to its last LF that leaves 65 bytes after it, and on from there
    // in chunks; the ends below put that LF, or a CR LF, just before, at and after that place.
    QByteArray body;
    const char* const lineEnds[] = {"\r\n", "\n", "\r"};
    const QByteArray lines[] = {logLine("3B 05 3F A0 01 02 99"), logLine("! GT   --> RAD : ") + QByteArray(900, 'd'), "x",
                                QByteArray(500, 'z')};
    for (int n = 0; body.size() < kMappedLogFileBytes; ++n) body += lines[n % 4] + lineEnds[n % 7 % 3];
    body += "\r\n";
    // Every line of the body is a record; the records of the tail follow them.
    const auto bodyRecords = referenceIndex(body);
    struct Case {
        const char* name;
        QByteArray tail;
    };
    const Case cases[] = {
        {"line end last", logLine("! last") + "\r\n"},
        {"no line end last", logLine("! last")},
        {"LF 64 bytes before the end", "\n" + QByteArray(64, 'y')},
        {"LF 65 bytes before the end", "\n" + QByteArray(65, 'y')},
        {"LF 66 bytes before the end", "\n" + QByteArray(66, 'y')},
        {"CR LF around the place", "\r\n" + QByteArray(64, 'y')},
        {"CR LF after the place", "\r\n" + QByteArray(63, 'y')},
        {"only CRs at the end", QByteArray(200, '\r') + logLine("! last")},
        {"LF last, at the end of a page", QByteArray(4095 - body.size() % 4096, 'p') + "\n"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.log"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = body + c.tail;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const LogFileIndex index = loadFileIndex(path);
        auto expected = bodyRecords;
        for (const auto& [offset, type] : referenceIndex(c.tail)) expected.emplace_back(body.size() + offset, type);
        ASSERT_EQ(size_t(index.totalRecords()), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(index.recordOffsets[i], expected[i].first) << "record " << i + 1;
            ASSERT_EQ(index.recordTypes[i], expected[i].second) << "record " << i + 1;
        }
    }

    // A large file without any LF is read in chunks alone.
    QByteArray crOnly = body;
    crOnly.replace('\n', '\r');
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(crOnly);
    file.close();
    EXPECT_EQ(loadFileIndex(path).totalRecords(), crOnly.count('\r'));
}

TEST(LoadFileIndex, LargeFileModeAndProgressFromTwentyMillionBytes) {
    const QByteArray line = logLine("3B 05 3F A0 01 02 99") + "\r\n";
    for (const qint64 size : {kLargeLogFileBytes - 1, kLargeLogFileBytes}) {
        SCOPED_TRACE(size);
        RepeatedLineDevice device(line, size);
        RecordingProgress progress;
        const LogFileIndex index = loadFileIndex(device, QStringLiteral("big.log"), &progress);
        // Whole lines, then the start of one more without a line end.
        const qint64 wholeLines = size / line.size();
        const quint8 lastType = LogFileRecordType(QByteArrayView(line).first(size % line.size()));
        ASSERT_EQ(index.totalRecords(), wholeLines + (lastType == NotARecord ? 0 : 1));
        EXPECT_EQ(index.recordOffsets.back(), (index.totalRecords() - 1) * line.size());
        const bool large = size >= kLargeLogFileBytes;
        EXPECT_EQ(index.largeFileMode, large);
        // A position and a type per record, and little spare room.
        EXPECT_LE(index.bytesHeld(), 6 * qint64(index.totalRecords()));
        EXPECT_EQ(progress.starts, large ? 1 : 0);
        EXPECT_EQ(progress.finishes, large ? 1 : 0);
        if (!large) continue;
        EXPECT_TRUE(progress.startCaption.endsWith(QStringLiteral(" - big.log")));
        EXPECT_TRUE(progress.startLabel.endsWith(QStringLiteral(" big.log") + QChar(0x2026)));
        // The bar moves only when the whole percentage grows, up to 100.
        ASSERT_FALSE(progress.percents.empty());
        EXPECT_LE(progress.percents.size(), 100u);
        EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
        EXPECT_EQ(std::adjacent_find(progress.percents.begin(), progress.percents.end()), progress.percents.end());
        EXPECT_EQ(progress.percents.back(), 100);
        EXPECT_TRUE(progress.lastLabel.startsWith(QStringLiteral("   (100%;  "))) << progress.lastLabel.toStdString();
        EXPECT_TRUE(progress.lastLabel.endsWith(QStringLiteral(" msgs/s)")));
    }
}

// Another program cuts a large log short while it is indexed straight from its mapped pages: the pages past the
// new end are gone. The indexing fails with a read error and the program goes on.
TEST(LoadFileIndex, ALargeFileCutShortWhileIndexedIsAReadError) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.log"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray line = logLine("3B 05 3F A0 01 02 99") + "\r\n";
    QByteArray block;
    while (block.size() < (1 << 20)) block += line;
    while (file.size() < kLargeLogFileBytes + (1 << 20)) file.write(block);
    file.close();

    class CuttingProgress : public RecordingProgress {
    public:
        explicit CuttingProgress(const QString& path) : path_(path) {}
        void advance(int percent, const QString& label) override {
            RecordingProgress::advance(percent, label);
            if (percents.size() == 1) QFile::resize(path_, 4096);
        }

    private:
        QString path_;
    } progress(path);
    try {
        loadFileIndex(path, &progress);
        FAIL() << "the cut went unnoticed";
    } catch (const QmError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_TRUE(e.description().contains(QStringLiteral("cut short"))) << e.description().toStdString();
    }
    EXPECT_EQ(progress.finishes, 1);

    // The next file is indexed as ever.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    while (file.size() < kMappedLogFileBytes + (1 << 20)) file.write(block);
    file.close();
    EXPECT_EQ(loadFileIndex(path).totalRecords(), file.size() / line.size());
}

TEST(RecordOffsets, KeepPositionsBeyondEveryFourGiB) {
    constexpr qint64 k4GiB = qint64(1) << 32;
    const std::vector<qint64> positions{0, 100, k4GiB - 1, k4GiB, k4GiB + 5, 3 * k4GiB + 7, 3 * k4GiB + 8};
    RecordOffsets offsets;
    for (const qint64 p : positions) offsets.push_back(p);
    EXPECT_EQ(offsets.all(), positions);
    EXPECT_EQ(offsets[5], 3 * k4GiB + 7);
    EXPECT_EQ(offsets.back(), 3 * k4GiB + 8);

    // Appended in parts, the positions (one part beginning after a 4 GiB border) come back alike.
    RecordOffsets appended;
    const auto same = [](qint64 p) { return p; };
    appended.append(positions.begin(), positions.begin() + 3, same);
    appended.append(positions.begin() + 3, positions.begin() + 4, same);
    appended.append(positions.begin() + 4, positions.end(), same);
    EXPECT_EQ(appended.all(), positions);

    // Cut back, before a border or after one, and added to again.
    for (const size_t kept : {size_t(2), size_t(4)}) {
        RecordOffsets cut = appended;
        cut.truncate(kept);
        EXPECT_EQ(cut.all(), std::vector<qint64>(positions.begin(), positions.begin() + qsizetype(kept)));
        for (size_t i = kept; i < positions.size(); ++i) cut.push_back(positions[i]);
        EXPECT_EQ(cut.all(), positions);
    }
}

TEST(LoadFileIndex, ProgressAndLoadReportTexts) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(indexProgressLabel(42, 12345, 1.0, english), "   (42%;  12,345 msgs/s)");
    EXPECT_EQ(indexProgressLabel(7, 10, 3.0, english), "   (7%;  3 msgs/s)");
    EXPECT_EQ(indexProgressLabel(1, 500, 0.0, english), "   (1%;  -- msgs/s)");
    EXPECT_EQ(indexLoadReport(1234567, 2.5, english),
              " - 1,234,567 msgs  Loaded in 2.500 secs  Load speed 493827 lines/sec");
    EXPECT_EQ(indexLoadReport(1234567, 2.5, german),
              " - 1.234.567 msgs  Loaded in 2,500 secs  Load speed 493827 lines/sec");
    EXPECT_EQ(indexLoadReport(3, 0.0, english), " - 3 msgs  Loaded in 0.000 secs  Load speed -- lines/sec");
}

namespace {

// Names that show which lookup produced them and with which arguments.
MessageNaming fakeNaming() {
    const auto hex = [](quint8 b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); };
    const auto dialect = [](bool e31) { return e31 ? QStringLiteral("/e31") : QString(); };
    return {
        [=](quint8 a, bool shortName, bool e31) { return (shortName ? "dev" : "long") + hex(a) + dialect(e31); },
        [=](quint8 s, quint8 r, quint8 c, bool e31) {
            return "msg" + hex(s) + ">" + hex(r) + ":" + hex(c) + dialect(e31);
        },
        [=](quint8, quint8, quint8, const QByteArray& data, bool e31) {
            if (data == "\x66") raiseError(err::InvalidCall);  // a decoder that gives up
            return "data[" + QString::fromLatin1(data.toHex(' ').toUpper()) + "]" + dialect(e31);
        }};
}

}  // namespace

TEST(LogFileLineCells, CellsOfEveryKindOfRecord) {
    struct Case {
        QString line;
        quint8 type;
        QStringList cells;
    };
    const QString t = kIndexTime + QStringLiteral(":  ");
    const Case cases[] = {
        {t + "3B 05 3F A0 01 02 99", MessageRecord,
         {kIndexTime, "3B 05 3F A0 01 02 99", "dev3B", "dev3F", "msg3B>3F:A0", "data[01 02]"}},
        {t + "  68 04 3B 01 99  ", MessageRecord, {kIndexTime, "68 04 3B 01 99", "dev68", "dev3B", "msg68>3B:01", "data[]"}},
        // D-Bus frame (length byte = byte count): a request from the tester, shown in I/K positions.
        {t + "12 05 0B 03 1F", MessageRecord, {kIndexTime, "12 05 0B 03 1F", "dev3F", "dev12", "msg3F>12:0B", "data[03]"}},
        {t + "! GT   --> RAD : Data", CommentRecord, {kIndexTime, "", "", "", "", "! GT   --> RAD : Data"}},
        {t + "! WARNING: Discarded", WarningRecord, {kIndexTime, "", "", "", "", "! WARNING: Discarded"}},
        // A text logged with a line break in it: its second part has no time stamp and shows as text.
        {"  line without time stamp ", CommentRecord, {"", "", "", "", "", "line without time stamp"}},
        {t, CommentRecord, {kIndexTime, "", "", "", "", ""}},
        {t + "! a\tb", CommentRecord, {kIndexTime, "", "", "", "", "! a b"}},  // a TAB cannot shift the cells
        // Message lines that are no frame of five bytes are still shown, as text.
        {t + "3B 05 3F A0", MessageRecord, {kIndexTime, "", "", "", "", "3B 05 3F A0"}},
        {t + "ZZ YY XX WW VV", MessageRecord, {kIndexTime, "", "", "", "", "ZZ YY XX WW VV"}},
        {t + "3B 05 3F  A0 01 99", MessageRecord, {kIndexTime, "", "", "", "", "3B 05 3F  A0 01 99"}},
        {t + "3B 05 3F A0 123 99", MessageRecord, {kIndexTime, "", "", "", "", "3B 05 3F A0 123 99"}},
        {t + "3B 04 3F A0 66 99", MessageRecord, {kIndexTime, "", "", "", "", "3B 04 3F A0 66 99"}},
    };
    const MessageNaming naming = fakeNaming();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(qmtest::gridCells(c.line, c.type, naming), c.cells);
    }
}

TEST(LogFileLineCells, NamesFollowTheCurrentDialect) {
    qmtest::ProgramStateGuard state;
    const QString line = kIndexTime + QStringLiteral(":  3B 05 3F A0 01 02 99");
    app::E31Mode = true;
    EXPECT_EQ(qmtest::gridCells(line, MessageRecord, fakeNaming()).mid(2),
              (QStringList{"dev3B/e31", "dev3F/e31", "msg3B>3F:A0/e31", "data[01 02]/e31"}));
    app::E31Mode = false;
    EXPECT_EQ(qmtest::gridCells(line, MessageRecord).at(5),
              decodeMessageData(0x3B, 0x3F, 0xA0, QByteArray("\x01\x02", 2), qm::BusOptions{}));
}

TEST(LogFileLineCells, RowColoursByRecordType) {
    EXPECT_EQ(logRecordForeColor(CommentRecord), QColor(0, 128, 0));
    EXPECT_EQ(logRecordForeColor(WarningRecord), QColor(128, 0, 0));
    EXPECT_FALSE(logRecordForeColor(MessageRecord).has_value());
}
