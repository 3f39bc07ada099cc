#include "viewer/LogIndex.h"

#include "link/LinkState.h"
#include "bus/Decoder.h"
#include "bus/Frame.h"
#include "frame/ByteText.h"
#include "frame/Cp1252.h"
#include "frame/FileHelpers.h"
#include "frame/Language.h"
#include "frame/ProgramState.h"
#include "frame/QmError.h"

#include "bus/DeviceNames.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <limits>

namespace qm {

namespace {

constexpr int kTextProgressCaption = 3060;
constexpr int kTextProgressLabel = 3061;
constexpr qint64 kReadChunkBytes = 1 << 20;

QString noRecordsText() { return QStringLiteral("The file holds no log records."); }

constexpr char16_t code(QChar c) { return c.unicode(); }
constexpr char16_t code(char c) { return uchar(c); }

qsizetype findSeparator(QStringView line) { return line.indexOf(QLatin1StringView(":  ")); }
// The indexer's hot path; the separator normally ends a time stamp of 23 characters.
qsizetype findSeparator(QByteArrayView line) {
    const char* const p = line.data();
    for (qsizetype i = 0, last = line.size() - 3; i <= last; ++i)
        if (p[i] == ':' && p[i + 1] == ' ' && p[i + 2] == ' ') return i;
    return -1;
}

// One rule for QString lines and the raw bytes the indexer sees; only ASCII characters decide.
template <class View>
quint8 classify(View line) {
    const qsizetype separator = findSeparator(line);
    if (separator < 0) return CommentRecord;
    qsizetype begin = separator + 3;
    qsizetype end = line.size();
    while (begin < end && code(line[begin]) == u' ') ++begin;
    while (end > begin && code(line[end - 1]) == u' ') --end;
    if (begin == end) return CommentRecord;  // a time stamp with nothing after it

    const qsizetype length = end - begin;
    const auto at = [&](qsizetype i) { return code(line[begin + i]); };
    const char16_t first = at(0);
    if (first == u'/' || first == u'!' || first == u'\'') {
        qsizetype i = 1;
        while (i < length && at(i) == u' ') ++i;
        static constexpr char16_t kWarning[] = u"WARNING";
        if (length - i < 7) return CommentRecord;
        for (int k = 0; k < 7; ++k) {
            char16_t c = at(i + k);
            if (c >= u'a' && c <= u'z') c = char16_t(c - (u'a' - u'A'));
            if (c != kWarning[k]) return CommentRecord;
        }
        return WarningRecord;
    }

    // Raw hex has blanks at characters 3, 6 and 9; a decoded line without its "!" has " --> " at 5 to 9.
    if (length < 9 || at(2) != u' ' || at(5) != u' ' || at(8) != u' ') return NotARecord;
    static constexpr char16_t kArrow[] = u" --> ";
    for (int k = 0; k < 5; ++k)
        if (at(4 + k) != kArrow[k]) return MessageRecord;
    return NotARecord;
}

// The part of a line that is kept: without a CR before the line end, cut to kMaxLogLineBytes. `bytes` holds the
// line's first bytes (at least kMaxLogLineBytes + 1 of them when it is that long), `lineLength` its full length
// without the LF.
QByteArrayView lineHead(QByteArrayView bytes, qint64 lineLength) {
    if (lineLength <= kMaxLogLineBytes + 1 && bytes.endsWith('\r')) bytes.chop(1);
    return bytes.first(std::min(bytes.size(), kMaxLogLineBytes));
}

[[noreturn]] void raiseReadError(const QIODevice& device) {
    if (const auto* file = qobject_cast<const QFileDevice*>(&device)) raiseFileError(*file);
    raiseError(75, QStringLiteral("Path/File access error: %1").arg(device.errorString()));
}

// Reports to the window layer while a large file is indexed: only when the whole percentage grows, and finishes
// the report however the pass ends.
class ProgressReport {
public:
    ProgressReport(LogIndexProgress* sink, const QString& fileName, qint64 fileSize)
        : sink_(sink), fileSize_(fileSize) {
        if (!sink_) return;
        sink_->indexingStarted(indexProgressCaption(fileName), indexProgressStartLabel(fileName));
        clock_.start();
        nextCheck_ = threshold();
    }
    ~ProgressReport() {
        if (sink_) sink_->indexingFinished();
    }
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    void recordKept(qint64 position, qint64 records) {
        if (!sink_ || position < nextCheck_) return;
        const int percent = int(std::nearbyint(double(position) * 100.0 / double(fileSize_)));
        if (percent > shown_) {
            shown_ = percent;
            sink_->indexingProgressed(percent,
                                      indexProgressLabel(percent, records, double(clock_.nsecsElapsed()) / 1e9));
        }
        nextCheck_ = std::max(threshold(), position + 1);
    }

private:
    // The first position whose percentage could round above the one shown.
    qint64 threshold() const { return qint64((shown_ + 0.5) * double(fileSize_) / 100.0); }

    LogIndexProgress* sink_;
    qint64 fileSize_;
    int shown_ = 0;
    qint64 nextCheck_ = 0;
    QElapsedTimer clock_;
};

class Indexer {
public:
    Indexer(LogFileIndex& index, ProgressReport& progress) : index_(index), progress_(progress) {}

    void run(QIODevice& device) {
        QByteArray chunk(kReadChunkBytes, Qt::Uninitialized);
        QByteArray head;  // the start of a line that runs on into the next chunk
        head.reserve(kMaxLogLineBytes + 1);
        qint64 chunkStart = 0;
        qint64 lineStart = 0;
        for (;;) {
            const qint64 count = device.read(chunk.data(), kReadChunkBytes);
            if (count < 0) raiseReadError(device);
            if (count == 0) break;
            const char* const base = chunk.constData();
            const char* p = base;
            const char* const end = base + count;
            while (p < end) {
                const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
                const char* stop = lf ? lf : end;
                const qint64 lineEnd = chunkStart + (stop - base);
                if (lf && head.isEmpty()) {
                    keep(lineStart, QByteArrayView(p, stop - p), lineEnd - lineStart);
                } else {
                    const qsizetype room = kMaxLogLineBytes + 1 - head.size();
                    head.append(p, std::min<qsizetype>(room, stop - p));
                    if (lf) {
                        keep(lineStart, head, lineEnd - lineStart);
                        head.clear();
                    }
                }
                if (!lf) break;
                lineStart = lineEnd + 1;
                p = lf + 1;
            }
            chunkStart += count;
        }
        if (lineStart < chunkStart) keep(lineStart, head, chunkStart - lineStart);  // no line end at the end
    }

private:
    void keep(qint64 offset, QByteArrayView bytes, qint64 lineLength) {
        const quint8 type = classify(lineHead(bytes, lineLength));
        if (type == NotARecord) return;
        if (index_.recordOffsets.size() >= size_t(std::numeric_limits<qint32>::max()))
            raiseError(err::Overflow, QStringLiteral("The log file holds too many records."));
        index_.recordOffsets.push_back(offset);
        index_.recordTypes.push_back(type);
        progress_.recordKept(offset + lineLength + 1, qint64(index_.recordOffsets.size()));
    }

    LogFileIndex& index_;
    ProgressReport& progress_;
};


// Cells come from the file: a TAB inside one would shift every cell after it.
QString joinCells(std::initializer_list<QString> cells) {
    QStringList row;
    for (QString cell : cells) row << cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return row.join(QLatin1Char('\t'));
}

std::optional<QString> messageCells(const LogLineParts& parts, const MessageNaming& naming) {
    try {
        QByteArray frame = HexToBytes(parts.text);
        if (isDBusForm(frame)) frame = convertFrameForm(frame, 1);
        if (frame.size() < 5) return std::nullopt;
        const bool e31 = app::E31Mode;
        const quint8 sender = quint8(frame[0]);
        const quint8 receiver = quint8(frame[2]);
        const quint8 command = quint8(frame[3]);
        const QByteArray data = frame.mid(4, frame.size() - 5);  // the checksum is not decoded
        return joinCells({parts.time, parts.text, naming.deviceName(sender, true, e31),
                          naming.deviceName(receiver, true, e31), naming.messageName(sender, receiver, command, e31),
                          naming.messageData(sender, receiver, command, data, e31)});
    } catch (const QmError&) {
        return std::nullopt;  // not hex, or the decoder gave up: the line is still shown, as text
    }
}

}  // namespace

bool isLogWithoutRecords(const QmError& error) {
    return error.number() == err::SubscriptOutOfRange && error.description() == noRecordsText();
}

quint8 LogFileRecordType(QStringView fileLine) { return classify(fileLine); }
quint8 LogFileRecordType(QByteArrayView fileLine) { return classify(fileLine); }

qint64 LogFileIndex::offsetOf(qint32 record) const {
    if (record < 1 || record > totalRecords()) raiseError(err::SubscriptOutOfRange);
    return recordOffsets[size_t(record - 1)];
}

quint8 LogFileIndex::typeOf(qint32 record) const {
    if (record < 1 || record > totalRecords()) raiseError(err::SubscriptOutOfRange);
    return recordTypes[size_t(record - 1)];
}

LogFileIndex loadFileIndex(QIODevice& device, const QString& fileName, LogIndexProgress* progress) {
    return chain(u"loadFileIndex", [&] {
        if (!device.isReadable()) raiseReadError(device);
        if (!device.isSequential() && device.pos() != 0 && !device.seek(0)) raiseReadError(device);
        LogFileIndex index;
        const qint64 fileSize = device.size();
        index.largeFileMode = fileSize >= kLargeLogFileBytes;
        QElapsedTimer clock;
        clock.start();
        {
            ProgressReport report(index.largeFileMode ? progress : nullptr, fileName, fileSize);
            Indexer(index, report).run(device);
        }
        index.loadSeconds = double(clock.nsecsElapsed()) / 1e9;
        if (index.recordOffsets.empty()) raiseError(err::SubscriptOutOfRange, noRecordsText());
        return index;
    });
}

LogFileIndex loadFileIndex(const QString& path, LogIndexProgress* progress) {
    return chain(u"loadFileIndex", [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) raiseFileError(file);
        return loadFileIndex(file, QFileInfo(path).fileName(), progress);
    });
}

QString readLogLine(QIODevice& device, qint64 offset) {
    if (!device.seek(offset)) raiseReadError(device);
    QString line;
    readNextLogLine(device, line);
    return line;
}

bool readNextLogLine(QIODevice& device, QString& line, qint64* lineLength) {
    line.clear();
    QByteArray bytes = device.readLine(kMaxLogLineBytes + 2);
    if (bytes.isEmpty()) {
        if (device.atEnd()) return false;
        raiseReadError(device);
    }
    qint64 length = bytes.size();
    bool ended = bytes.endsWith('\n');
    QByteArrayView head(bytes);
    if (ended) {
        head.chop(1);
        --length;
    }
    // The rest of a line longer than what is kept is read in pieces and dropped.
    bool endsWithCr = head.endsWith('\r');
    while (!ended && !device.atEnd()) {
        const QByteArray rest = device.readLine(kMaxLogLineBytes);
        if (rest.isEmpty()) raiseReadError(device);
        ended = rest.endsWith('\n');
        const qsizetype restLength = rest.size() - (ended ? 1 : 0);
        length += restLength;
        if (restLength > 0) endsWithCr = rest.at(restLength - 1) == '\r';
    }
    if (ended && endsWithCr) --length;  // a CR LF line end
    line = fromCp1252(lineHead(head, length + (ended && endsWithCr ? 1 : 0)));
    if (lineLength) *lineLength = length;
    return true;
}

LogLineParts splitLogLine(QStringView line) {
    const qsizetype separator = findSeparator(line);
    if (separator < 0) return {};
    return {line.first(separator).toString(), trimBlanks(line.sliced(separator + 3)).toString()};
}

QString indexProgressCaption(const QString& fileName) {
    return LoadResString(kTextProgressCaption).trimmed() + QStringLiteral(" - ") + fileName;
}

QString indexProgressStartLabel(const QString& fileName) {
    return LoadResString(kTextProgressLabel).trimmed() + QLatin1Char(' ') + fileName + QChar(0x2026);
}

QString indexProgressLabel(int percent, qint64 records, double seconds, const QLocale& locale) {
    const QString rate = seconds > 0 ? locale.toString(qint64(std::llround(double(records) / seconds)))
                                     : QStringLiteral("--");
    return QStringLiteral("   (%1%;  %2 msgs/s)").arg(percent).arg(rate);
}

QString indexLoadReport(qint32 records, double seconds, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    const QString speed =
        seconds > 0 ? plain.toString(qint64(std::llround(double(records) / seconds))) : QStringLiteral("--");
    return QStringLiteral(" - %1 msgs  Loaded in %2 secs  Load speed %3 lines/sec")
        .arg(locale.toString(records), plain.toString(seconds, 'f', 3), speed);
}

const MessageNaming& busMessageNaming() {
    static const MessageNaming naming{
        [](quint8 address, bool shortName, bool e31) { return getDeviceName(address, shortName, e31); },
        [](quint8 sender, quint8 receiver, quint8 command, bool e31) {
            return getMessageName(sender, receiver, command, e31);
        },
        [](quint8 sender, quint8 receiver, quint8 command, const QByteArray& data, bool e31) {
            BusOptions options = currentBusOptions();
            options.e31 = e31;
            return decodeMessageData(sender, receiver, command, data, options);
        }};
    return naming;
}

QString formatLogFileLine(QStringView line, quint8 recordType, const MessageNaming& naming) {
    const LogLineParts parts = splitLogLine(line);
    if (recordType == MessageRecord)
        if (std::optional<QString> cells = messageCells(parts, naming)) return *cells;
    return joinCells({parts.time, {}, {}, {}, {}, parts.text});
}

std::optional<QColor> logRecordForeColor(quint8 recordType) {
    switch (recordType) {
    case CommentRecord: return QColor(0, 128, 0);
    case WarningRecord: return QColor(128, 0, 0);
    default: return std::nullopt;
    }
}

}  // namespace qm
