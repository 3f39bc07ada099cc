#include "viewer/BusLog.h"

#include "link/LinkState.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/FileHelpers.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/OsVersion.h"
#include "frame/core/Paths.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringBuilder>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm {

namespace {

// "yyyy-mm-dd hh:mm:ss.zzz": every stamp of the years 1000 to 9999.
constexpr qsizetype kStandardStampChars = 23;
// Held lines are written once they reach this size even while the batch goes on.
constexpr qsizetype kMaxHeldBytes = 64 * 1024;
// A day's worth of switch-ons within one second would be absurd; past this the folder is unusable.
constexpr int kMaxSameNameFiles = 999;

// Narrows `n` characters into `out` when every one is printable ASCII, as nearly every log line is; false (and
// `out` partly written) otherwise.
bool narrowPrintableAscii(const char16_t* in, qsizetype n, char* out) {
    qsizetype i = 0;
#if defined(__SSE2__)
    // As signed 16-bit values everything from U+8000 up is negative, so two compares find any other character.
    const auto narrowEight = [&](qsizetype at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
        const __m128i other =
            _mm_or_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(0x20)), _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7E)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), _mm_packus_epi16(v, v));
        return _mm_movemask_epi8(other) == 0;
    };
    if (n >= 8) {
        for (; i + 8 <= n; i += 8)
            if (!narrowEight(i)) return false;
        // The last few characters as the eight that end the text, overlapping what is done.
        return i == n || narrowEight(n - 8);
    }
#endif
    for (; i < n; ++i) {
        const char16_t c = in[i];
        if (c < 0x20 || c > 0x7E) return false;
        out[i] = char(c);
    }
    return true;
}

// Room for a line of `textBytes` at the end of `out`: "stamp:  ", then the text, then CR LF. Writes all but the
// text and returns where the text goes.
char* appendLineAround(QByteArray& out, QByteArrayView stamp, qsizetype textBytes) {
    const qsizetype at = out.size();
    out.resize(at + stamp.size() + 3 + textBytes + 2);
    char* p = out.data() + at;
    // A copy of a length known here is a few moves; the library's copy of any length took a third of the receive
    // path's time (measured), for these 23 bytes.
    if (stamp.size() == kStandardStampChars) std::memcpy(p, stamp.data(), kStandardStampChars);
    else std::memcpy(p, stamp.data(), size_t(stamp.size()));
    p += stamp.size();
    std::memcpy(p, ":  ", 3);
    std::memcpy(p + 3 + textBytes, "\r\n", 2);
    return p + 3;
}

// formatLogLine's line in 8-bit text, built in place without a text copy: the text kept on its line.
void appendLogLine(QByteArray& out, QByteArrayView stamp, QStringView text) {
    char* p = appendLineAround(out, stamp, text.size());
    if (narrowPrintableAscii(text.utf16(), text.size(), p)) return;
    for (const QChar c : text) *p++ = cp1252Byte(breaksLine(c) ? u' ' : c.unicode());
}

}  // namespace

BusLog::BusLog(LoggingView& view) : view_(view) {}

// The window behind the view may be going too: whatever happens to the last lines, nothing is reported.
BusLog::~BusLog() {
    if (!file_) return;
    writeHeldLines();
    file_.reset();
}

QString BusLog::formatLogLine(const QString& text) {
    return TimestampMs() % QLatin1String(":  ") % singleLineText(text);  // one allocation
}

QString BusLog::logFileBaseName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral("_Log_") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

bool BusLog::isOpen() const { return file_ && file_->isOpen(); }

void BusLog::writeLogLine(const QString& text) {
    if (!isOpen()) return;
    if (held_.capacity() < kMaxHeldBytes) held_.reserve(2 * kMaxHeldBytes);
    appendLogLine(held_, stampAt(QDateTime::currentMSecsSinceEpoch()), text);
    lineHeld();
}

// The hex text goes straight into the line: it is ASCII and never breaks it.
void BusLog::writeFrameLine(const QByteArray& frame) {
    if (!isOpen()) return;
    if (frame.isEmpty()) {
        writeLogLine({});
        return;
    }
    if (held_.capacity() < kMaxHeldBytes) held_.reserve(2 * kMaxHeldBytes);
    writeHexText(appendLineAround(held_, stampAt(QDateTime::currentMSecsSinceEpoch()), frame.size() * 3 - 1), frame);
    lineHeld();
}

void BusLog::lineHeld() {
    if (holdingHeader_) return;
    if (!logBatchOpen() || held_.size() >= kMaxHeldBytes) writeHeldLinesOrStop();
}

// The lines of one millisecond share their stamp, made once.
QByteArrayView BusLog::stampAt(qint64 msecsSinceEpoch) {
    if (msecsSinceEpoch != stampMsecs_ || stamp_.isEmpty()) {
        stamp_ = TimestampMsAt(msecsSinceEpoch).toLatin1();
        stampMsecs_ = msecsSinceEpoch;
    }
    return stamp_;
}

void BusLog::logBatchEnded() { writeHeldLinesOrStop(); }

// One write call for everything held; the file is unbuffered, so the lines are in the file when it returns.
std::optional<QmError> BusLog::writeHeldLines() {
    if (held_.isEmpty()) return std::nullopt;
    if (!isOpen()) {
        held_.resize(0);
        return std::nullopt;
    }
    const qint64 written = file_->write(held_);
    if (written == held_.size()) {
        fileBytes_ += written;
        held_.resize(0);
        return std::nullopt;
    }
    // A full disk takes part of the lines or none: the file keeps the lines that got in whole, and nothing after
    // the failure is written to it.
    QmError error = fileWriteError(*file_).passedOnBy(u"WriteLogFile");
    const QByteArrayView taken = QByteArrayView(held_).first(std::clamp<qint64>(written, 0, held_.size()));
    const qsizetype lastLineEnd = taken.lastIndexOf('\n');
    file_->resize(fileBytes_ + (lastLineEnd < 0 ? 0 : lastLineEnd + 1));
    file_->close();
    file_.reset();
    held_.resize(0);
    return error;
}

void BusLog::writeHeldLinesOrStop() {
    if (const std::optional<QmError> error = writeHeldLines()) stopAfterFailedWrite(*error);
}

// As a switch-off, with the error in place of the line that tells it.
void BusLog::stopAfterFailedWrite(const QmError& error) {
    showLoggingOff();
    view_.logWriteFailed(error);
}

void BusLog::showLoggingOff() {
    view_.setLogChecked(false);
    view_.setRecordPressed(false);
    SaveSetting(keys::AppLogIbusMsgs.key(), QStringLiteral("0"));
    showLoggingState({});
}

void BusLog::closeLogFile() {
    writeHeldLinesOrStop();
    if (file_) file_->close();
    file_.reset();
}

void BusLog::writeClosingLinesAndClose() {
    writeLogLine(QStringLiteral("! ") + app::AppTitle + QStringLiteral(" logging stopped, ") + app::AppTitle +
                 QStringLiteral(" closed"));
    writeLogLine(QStringLiteral("!"));
    closeLogFile();
}

void BusLog::CreateNewLogFile() {
    chain(u"CreateNewLogFile", [&] {
        // The file before, if one is open, is closed; a failure of its last lines is told, and the switch stays
        // as its caller sets it for the new file.
        if (const std::optional<QmError> error = writeHeldLines()) view_.logWriteFailed(*error);
        file_.reset();
        const QString base = dataPath(logFileBaseName());
        std::unique_ptr<QFile> file;
        for (int n = 1; n <= kMaxSameNameFiles; ++n) {
            file = newWriteFile(base + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".log"));
            if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) break;
            if (!file->exists()) break;  // failed for another reason than the name being taken
        }
        if (!file->isOpen())
            raiseError(err::PathFileAccess, QStringLiteral("Path/File access error: %1 (%2)")
                                             .arg(QDir::toNativeSeparators(file->fileName()), file->errorString()));
        logFile_ = file->fileName();
        file_ = std::move(file);
        fileBytes_ = 0;
        writeLogHeader();
    });
}

// The header's lines go into the file with one write, also inside a receive event's batch; a header that does not
// reach the file raises, as a file that cannot be made does.
void BusLog::writeLogHeader() {
    chain(u"writeLogHeader", [&] {
        holdingHeader_ = true;
        const auto held = qScopeGuard([&] { holdingHeader_ = false; });
        const bool multi = view_.protocolListVisible();
        writeLogLine(QStringLiteral("!"));
        writeLogLine(QStringLiteral("! ") + app::AppTitle + QStringLiteral(" v") + app::AppVersionText +
                     QStringLiteral(" [") + app::CurrentLanguage +
                     (multi ? QStringLiteral("] [Multi-protocol] logging started")
                            : QStringLiteral("] [i/k-bus] logging started")));
        writeLogLine(QStringLiteral("! Running on ") + GetOSVersionText() + QStringLiteral("  [") + GetUserLanguageCode() +
                     QStringLiteral("]"));
        if (app::DebugMode) writeLogLine(QStringLiteral("! [Debug Mode]"));
        if (app::VerboseDebugMode) writeLogLine(QStringLiteral("! [Verbose Debug Mode]"));
        if (app::SimulationMode) writeLogLine(QStringLiteral("! [Simulation Mode]"));
        if (app::E31Mode) writeLogLine(QStringLiteral("! [E31 Mode]"));
        // The misspelt "Procotol" lines are part of the file format that the log readers know.
        if (multi) writeLogLine(QStringLiteral("! [Multi-procotol enabled]"));
        switch (app::BusProtocol) {
        case app::ProtocolAuto: writeLogLine(QStringLiteral("! [Procotol = Auto]")); break;
        case app::ProtocolIK: writeLogLine(QStringLiteral("! [Procotol = i/k-bus]")); break;
        case app::ProtocolDBus: writeLogLine(QStringLiteral("! [Procotol = d-bus]")); break;
        default: break;
        }
        if (std::optional<QmError> error = writeHeldLines()) throw *error;
    });
}

void BusLog::setLogging(bool loggingOn, bool initialAppLoading) {
    if (!initialAppLoading && view_.logChecked() == loggingOn) return;
    view_.setLogChecked(loggingOn);
    view_.setRecordPressed(loggingOn);
    SaveSetting(keys::AppLogIbusMsgs.key(), QString::number(loggingOn ? 1 : 0));
    if (loggingOn) {
        try {
            CreateNewLogFile();
        } catch (const QmError&) {
            // Never show logging as on while nothing is logged.
            showLoggingOff();
            throw;
        }
    } else {
        writeLogLine(QStringLiteral("! ") + app::AppTitle + QStringLiteral(" logging stopped by user"));
        closeLogFile();
    }
    showLoggingState({});
}

void BusLog::menuToolsLog_Click() { setLogging(!view_.logChecked(), false); }

void BusLog::showLoggingState(const QString& lng) {
    view_.setLoggingPanelText(view_.logChecked()
                                  ? LoadResString(lng.isEmpty() ? app::CurrentLanguage : lng, 34)
                                  : QString());
}

}  // namespace qm
