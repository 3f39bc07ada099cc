#include "viewer/LogExport.h"

#include "link/LinkState.h"
#include "bus/Decoder.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/FileHelpers.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "viewer/FileProgress.h"
#include "viewer/FileViewer.h"
#include "viewer/FlexGrid.h"
#include "viewer/LogIndex.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>

#include <memory>
#include <optional>
#include <utility>

namespace qm {

namespace {

constexpr int kTextTitleCount = 1102;
constexpr int kTextTitleReparse = 1111;
constexpr int kTextTitleBinary = 1121;
constexpr int kTextExportHex = 116;
constexpr int kTextOutputIsInput = 3063;
constexpr int kTextNotFramesSkipped = 3065;
constexpr int kTextCancelled = 3068;

QString errorTitle(qint16 mode) {
    switch (mode) {
    case LogReadCount: return LoadResString(kTextTitleCount);
    case LogReadReparse: return LoadResString(kTextTitleReparse);
    case LogReadDelimited: return QStringLiteral("Cannot export as hex");
    case LogReadBinary: return LoadResString(kTextTitleBinary);
    default: return QStringLiteral("Error in readLogFile function");
    }
}

// The file a mode writes; empty for the modes that write none.
QString outputOf(qint16 mode, const QString& logFilename, const QString& outputFilename) {
    switch (mode) {
    case LogReadReparse: return reparsedLogName(logFilename);
    case LogReadDelimited:
    case LogReadBinary: return outputFilename;
    default: return {};
    }
}

// The system's general date text of now: short date and the time with seconds.
QString generalDateNow() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') + now.time().toString(u"HH:mm:ss");
}

// The time stamp field is bare, as it always is in a log; one that would split the line into other fields is
// quoted.
QString timeField(const QString& time, const QString& separator) {
    if (time.contains(QLatin1Char('"')) || (!separator.isEmpty() && time.contains(separator)))
        return quotedField(time);
    return singleLineText(time);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The form the bus log writes ("AA BB CC", pairs of digits and single blanks) read straight; false for any other
// text, which HexToBytes then judges.
bool plainHexPairs(QByteArrayView text, QByteArray& bytes) {
    const qsizetype n = text.size();
    if (n < 2 || n % 3 != 2) return false;
    bytes.resize(n / 3 + 1);
    for (qsizetype i = 0, k = 0; i < n; i += 3, ++k) {
        const int high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0 || (i + 2 < n && text[i + 2] != ' ')) return false;
        bytes[k] = char(high * 16 + low);
    }
    return true;
}

// The bytes of a frame line's text; false when it is not hex bytes after all.
bool frameBytes(QByteArrayView text, QByteArray& bytes) {
    if (plainHexPairs(text, bytes)) return bytes.size() >= 4;
    try {
        bytes = HexToBytes(fromCp1252(text));
    } catch (const QmError&) {
        return false;
    }
    return bytes.size() >= 4;
}

// One output file, written whole or not at all: an earlier file of its name is replaced only when the reading
// has ended well. Lines are gathered into large writes.
class LogOutput {
public:
    explicit LogOutput(const QString& path) : file_(path) { pending_.reserve(kWriteBytes + 4096); }
    virtual ~LogOutput() = default;

    // `line` is the frame's line as read.
    virtual void frame(QByteArrayView line, const QString& time, const QByteArray& bytes) = 0;
    // Discarded bytes: their hex line and the warning after it.
    virtual void discarded(const QString&, const QString&) {}
    // A line in the form of a frame line that holds no hex bytes.
    virtual void notAFrame(const QString&) {}
    virtual void finish() {
        flush();
        file_.commit();
    }
    // The job was cancelled: nothing of what was written takes the place of the file (a part of the log would
    // pass for the whole of it).
    void abandon() {
        pending_.resize(0);
        file_.discard();
    }
    WholeFileWriter& file() { return file_; }

protected:
    void writeBytes(QByteArrayView bytes) {
        pending_.append(bytes);
        if (pending_.size() >= kWriteBytes) flush();
    }
    // Texts from the log and from the decoder hold bytes from the bus: each stays on its line. The parts are
    // written as one line.
    void writeLine(std::initializer_list<QStringView> parts) {
        for (const QStringView part : parts) writeText(part);
        writeBytes("\r\n");
    }
    void writeLine(QStringView text) { writeLine({text}); }
    // A line of the log written back: the rule of singleLineText on its 8-bit bytes.
    void writeLine(QByteArrayView line) {
        const qsizetype from = pending_.size();
        pending_.append(line);
        blankLineBreaks(from);
        writeBytes("\r\n");
    }

private:
    static constexpr qsizetype kWriteBytes = 256 * 1024;

    void writeText(QStringView text) {
        if (!QtPrivate::isAscii(text)) {
            writeBytes(toCp1252(singleLineText(text.toString())));
            return;
        }
        // For ASCII, singleLineText's rule reads the same on the 8-bit bytes: no copy of the text.
        const qsizetype from = pending_.size();
        appendCp1252(pending_, text);
        blankLineBreaks(from);
        if (pending_.size() >= kWriteBytes) flush();
    }
    // The bytes from `from` on: controls and DEL become blanks (written so the compiler can widen the loop).
    void blankLineBreaks(qsizetype from) {
        char* const p = pending_.data();
        for (qsizetype i = from, end = pending_.size(); i < end; ++i) {
            const auto c = quint8(p[i]);
            p[i] = char(c < 0x20 || c == 0x7F ? quint8(' ') : c);
        }
    }

    void flush() {
        if (pending_.isEmpty()) return;
        file_.write(pending_);
        pending_.resize(0);  // keeps its room
    }

    WholeFileWriter file_;
    QByteArray pending_;
};

// Mode 1: every frame's raw line as read and its line from the current decoder.
class ReparsedLog final : public LogOutput {
public:
    explicit ReparsedLog(const QString& path) : LogOutput(path) {
        const QString stamp = generalDateNow() + QStringLiteral(":  ");
        writeLine(stamp + app::AppTitle + QStringLiteral(" v") + app::AppVersionText +
                  QStringLiteral(" log file re-parsed"));
        writeLine(stamp + QStringLiteral("Date and time of original ibus data are unchanged"));
        writeLine(stamp + QStringLiteral("Raw ibus data is unchanged"));
        writeLine(stamp + QStringLiteral("Only plain-text translation has been updated"));
        writeLine(stamp + QStringLiteral("Newly parsed log follows:"));
    }
    void frame(QByteArrayView line, const QString& time, const QByteArray& bytes) override {
        writeLine(line);
        writeLine({time, u":  ", describeMessage(bytes, currentBusOptions())});
    }
    void discarded(const QString& hexLine, const QString& warningLine) override {
        writeLine(hexLine);
        writeLine(warningLine);
    }
    void notAFrame(const QString& line) override { writeLine(line); }
    void finish() override {
        writeLine(generalDateNow() + QStringLiteral(":  End of log file"));
        LogOutput::finish();
    }
};

void appendDelimitedExportLine(QString& line, const QString& time, const QByteArray& frame,
                               const QString& separator);

// Mode 2: one line of seven fields per frame, in the user's list separator.
class DelimitedExport final : public LogOutput {
public:
    explicit DelimitedExport(const QString& path) : LogOutput(path), separator_(GetListSeparator()) {
        writeLine(QStringList{QStringLiteral("Timestamp"), QStringLiteral("Sender"), QStringLiteral("Length"),
                              QStringLiteral("Receiver"), QStringLiteral("Data"), QStringLiteral("Checksum"),
                              QStringLiteral("Translation")}
                      .join(separator_));
    }
    void frame(QByteArrayView, const QString& time, const QByteArray& bytes) override {
        line_.resize(0);  // keeps its room
        appendDelimitedExportLine(line_, time, bytes, separator_);
        writeLine(line_);
    }

private:
    QString separator_;
    QString line_;
};

// Mode 3: the frames' bytes back to back.
class BinaryExport final : public LogOutput {
public:
    using LogOutput::LogOutput;
    void frame(QByteArrayView, const QString&, const QByteArray& bytes) override { writeBytes(bytes); }
};

std::unique_ptr<LogOutput> makeOutput(qint16 mode, const QString& path) {
    switch (mode) {
    case LogReadReparse: return std::make_unique<ReparsedLog>(path);
    case LogReadDelimited: return std::make_unique<DelimitedExport>(path);
    case LogReadBinary: return std::make_unique<BinaryExport>(path);
    default: return nullptr;
    }
}

// The viewer's grid stays hidden while the log is read, and comes back with its counts however the reading ends.
class HiddenGrid {
public:
    explicit HiddenGrid(FileViewer* form) : form_(form) {
        if (!form_) return;
        form_->HideFlexGrid();
        form_->MSFlexGrid1->hide();
    }
    ~HiddenGrid() {
        try {
            restore();
        } catch (const QmError&) {
            // Already on the way out with the error that ended the reading.
        }
    }
    HiddenGrid(const HiddenGrid&) = delete;
    HiddenGrid& operator=(const HiddenGrid&) = delete;

    void restore() {
        QPointer<FileViewer> form = std::exchange(form_, nullptr);
        if (!form || app::ViewerStyle != 0) return;
        form->UpdateStatusBarStats(form->MSFlexGrid1);
        form->ShowFlexGrid();
    }

private:
    QPointer<FileViewer> form_;  // the user may close the viewer while the reading lets events run
};

void openInput(QFile& input) {
    if (!input.exists()) raiseError(err::FileNotFound, QStringLiteral("File not found: ") + input.fileName());
    if (!input.open(QIODevice::ReadOnly)) raiseFileError(input);
}

// The hex line of one to three discarded bytes, too short for a frame line.
bool isShortHexLine(const QString& line) {
    const LogLineParts parts = splitLogLine(line);
    if (parts.text.isEmpty() || LogFileRecordType(line) == MessageRecord) return false;
    try {
        return !HexToBytes(parts.text).isEmpty();
    } catch (const QmError&) {
        return false;
    }
}

// A frame line is held until the line after it shows whether it was discarded data.
struct HeldFrame {
    bool held = false;
    QByteArray line;  // as read; keeps its room from frame to frame
    QString time;
    QByteArray bytes;
};

// The progress window's caption: what the reading is for (a count opens the file), " - " and the file name.
QString readCaption(qint16 mode, const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    constexpr std::pair<qint16, int> kCaptionTexts[] = {
        {LogReadReparse, kTextTitleReparse}, {LogReadDelimited, kTextExportHex}, {LogReadBinary, kTextTitleBinary}};
    for (const auto& [readMode, textId] : kCaptionTexts)
        if (readMode == mode) return RemoveMenuControlChars(LoadResString(textId)).trimmed() + QStringLiteral(" - ") + fileName;
    return indexProgressCaption(fileName);
}

// The reading itself; `lastLine` keeps the line in hand for the error report. Lines are looked at as the bytes
// the reader holds; only the lines that are written are made text.
qint64 readInto(QWidget* owner, QFile& input, qint16 mode, FileViewer* outputForm, LogOutput* output,
                FileReadProgress& progress, QByteArray& lastLine) {
    progress.start(input.size());
    HiddenGrid grid(mode == LogReadCount || mode == LogReadReparse ? outputForm : nullptr);

    qint64 charactersRead = 0;
    qint64 frames = 0;
    qint64 notFrames = 0;
    HeldFrame held;
    const auto takeHeld = [&] {
        if (!held.held) return;
        ++frames;
        if (output) output->frame(held.line, held.time, held.bytes);
        held.held = false;
    };
    bool cancelled = false;  // what was written goes: nothing more is looked at
    QByteArray previousLine;
    LogLineReader reader(input);
    LogLineReader::Line line;
    while (reader.next(line)) {
        std::swap(previousLine, lastLine);
        lastLine.resize(line.head.size());  // keeps its room: no allocation per line
        std::copy(line.head.begin(), line.head.end(), lastLine.begin());
        charactersRead += line.length;
        progress.advance(charactersRead, frames);
        if (isDiscardWarning(QByteArrayView(lastLine)) && (held.held || isShortHexLine(fromCp1252(previousLine)))) {
            if (output) output->discarded(fromCp1252(held.held ? held.line : previousLine), fromCp1252(lastLine));
            held.held = false;
        } else {
            takeHeld();
            if (LogFileRecordType(QByteArrayView(lastLine)) == MessageRecord) {
                const LogLineByteParts parts = splitLogLine(QByteArrayView(lastLine));
                if (frameBytes(parts.text, held.bytes)) {
                    held.held = true;
                    held.line.resize(lastLine.size());
                    std::copy(lastLine.cbegin(), lastLine.cend(), held.line.begin());
                    held.time = fromCp1252(parts.time);
                } else {
                    ++notFrames;
                    if (output) output->notAFrame(fromCp1252(lastLine));
                }
            }
        }
        if (progress.cancelled()) {
            cancelled = true;
            break;
        }
    }
    if (!cancelled) takeHeld();

    grid.restore();
    input.close();
    progress.close();
    const bool closingMessage = mode == LogReadDelimited || mode == LogReadBinary;
    if (cancelled && output) {
        output->abandon();
        if (closingMessage)
            MsgBoxApi(owner, LoadResString(kTextCancelled) + QLatin1Char(' ') + output->file().outcomeText(),
                      box::OkOnly);
        return frames;
    }
    if (output) output->finish();
    if (closingMessage) {
        QString text = QStringLiteral("Action complete.");
        if (notFrames > 0)
            text += QStringLiteral("\r\n\r\n") +
                    LoadResString(kTextNotFramesSkipped).replace(QLatin1String("%%"), QString::number(notFrames));
        MsgBoxApi(owner, text, box::OkOnly);
    }
    return frames;
}

qint64 readFrames(QWidget* owner, QFile& input, qint16 mode, FileViewer* outputForm, const QString& outputPath,
                  QByteArray& lastLine) {
    FileReadProgress progress(readCaption(mode, input.fileName()),
                              indexProgressStartLabel(QFileInfo(input.fileName()).fileName()), u"%;  ", owner);
    openInput(input);
    std::unique_ptr<LogOutput> output = makeOutput(mode, outputPath);
    try {
        return readInto(owner, input, mode, outputForm, output.get(), progress, lastLine);
    } catch (const QmError& e) {
        // Whatever ended the reading, the box says what became of the output's file.
        if (output) throw output->file().failed(e);
        throw;
    }
}

}  // namespace

namespace {

// The text as quotedField makes it; a text without line breaks (the usual decoded text) is not copied first.
void appendQuotedField(QString& line, const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029) {
            line += quotedField(text);
            return;
        }
    }
    line += QLatin1Char('"');
    QStringView rest(text);
    for (qsizetype quote; (quote = rest.indexOf(u'"')) >= 0; rest = rest.sliced(quote + 1)) {
        line += rest.first(quote + 1);
        line += QLatin1Char('"');
    }
    line += rest;
    line += QLatin1Char('"');
}

void appendDelimitedExportLine(QString& line, const QString& time, const QByteArray& frame,
                               const QString& separator) {
    // A frame line holds at least four bytes; a D-Bus frame fills the same columns: sender, length, receiver,
    // the data from the command on, checksum. The hex fields need no quoting rules.
    const qsizetype n = frame.size();
    const qsizetype dataBytes = std::max<qsizetype>(n - 4, 0);
    const qsizetype hexLength = (n >= 1 ? 4 : 0) + (n >= 2 ? 2 : 0) + (n >= 3 ? 2 : 0) +
                                (dataBytes > 0 ? 3 * dataBytes - 1 : 0);
    line += timeField(time, separator);
    const qsizetype start = line.size();
    line.resize(start + 5 * (separator.size() + 2) + hexLength);
    QChar* out = line.data() + start;
    const auto put = [&](char16_t c) { *out++ = QChar(c); };
    const auto putByte = [&](qsizetype i) {
        static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
        put(kDigits[quint8(frame[i]) >> 4]);
        put(kDigits[quint8(frame[i]) & 15]);
    };
    const auto field = [&](qsizetype from, qsizetype count) {
        for (const QChar c : separator) *out++ = c;
        put(u'"');
        for (qsizetype i = from; i < from + count; ++i) {
            if (i > from) put(u' ');
            putByte(i);
        }
        put(u'"');
    };
    field(0, n >= 1 ? 1 : 0);
    field(1, n >= 2 ? 1 : 0);
    field(2, n >= 3 ? 1 : 0);
    field(3, dataBytes);
    field(n - 1, n >= 1 ? 1 : 0);
    Q_ASSERT(out == line.constData() + line.size());
    line += separator;
    appendQuotedField(line, describeMessage(frame, currentBusOptions()));
}

}  // namespace

QString delimitedExportLine(const QString& time, const QByteArray& frame, const QString& separator) {
    QString line;
    appendDelimitedExportLine(line, time, frame, separator);
    return line;
}

QString reparsedLogName(const QString& logFilename) {
    return logFilename.chopped(std::min<qsizetype>(4, logFilename.size())) + QStringLiteral("(reparsed by ") +
           app::AppTitle + QStringLiteral(" v") + app::AppVersionText + QLatin1Char(')') + logFilename.right(4);
}

bool isSameFile(const QString& first, const QString& second) {
    if (first.isEmpty() || second.isEmpty()) return false;
    const QFileInfo a(first), b(second);
    const QString canonicalA = a.canonicalFilePath(), canonicalB = b.canonicalFilePath();
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty()) return canonicalA == canonicalB;
    return QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath());
}

qint64 readLogFile(QWidget* owner, const QString& logFilename, qint16 mode, FileViewer* outputForm,
                 const QString& outputFilename) {
    const QString title = errorTitle(mode);
    const QString outputPath = outputOf(mode, logFilename, outputFilename);
    // Save As proposes the log's own name: writing it would empty the log before it is read.
    if (isSameFile(outputPath, logFilename)) {
        const QString text =
            LoadResString(kTextOutputIsInput).replace(QLatin1String("%%"), QDir::toNativeSeparators(outputPath));
        ShowWarningMsg(owner, text, title);
        return -1;
    }

    // The viewer's rows and counts must stay those of the file read.
    if (outputForm && !outputForm->checkLogFile()) return -1;

    QFile input(logFilename);
    QByteArray lastLine;
    try {
        return readFrames(owner, input, mode, outputForm, outputPath, lastLine);
    } catch (const QmError& e) {
        QString fileLine;
        if (e.number() != err::FileNotFound) {
            input.close();
            if (app::DebugMode || app::VerboseDebugMode)
                fileLine = QStringLiteral("\tfileLine: ") +
                           (lastLine.isEmpty() ? QStringLiteral("<Empty_line>") : fromCp1252(lastLine));
        }
        ShowErrorMsg(owner, e, title, u"readLogFile", fileLine);
    }
    return -1;
}

}  // namespace qm
