#include "viewer/BusLog.h"

#include "link/LinkState.h"
#include "frame/ByteText.h"
#include "frame/Cp1252.h"
#include "frame/Language.h"
#include "frame/LocaleFont.h"
#include "frame/OsVersion.h"
#include "frame/Paths.h"
#include "frame/ProgramState.h"
#include "frame/QmError.h"
#include "frame/Settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringBuilder>

#include <algorithm>

namespace qm {

namespace {

constexpr qint32 kFileAccessError = 75;
// Held lines are written once they reach this size even while the batch goes on.
constexpr qsizetype kMaxHeldBytes = 64 * 1024;
// A day's worth of switch-ons within one second would be absurd; past this the folder is unusable.
constexpr int kMaxSameNameFiles = 999;

// "stamp:  text" and CR LF in 8-bit text at the end of `out`, the text kept on its line: formatLogLine's line,
// built in place without a text copy.
void appendLogLine(QByteArray& out, QStringView stamp, QStringView text) {
    const qsizetype at = out.size();
    out.resize(at + stamp.size() + 3 + text.size() + 2);
    char* p = out.data() + at;
    for (const QChar c : stamp) *p++ = char(c.unicode());  // digits, blanks, '-', ':' and '.'
    *p++ = ':';
    *p++ = ' ';
    *p++ = ' ';
    const char16_t* in = text.utf16();
    const qsizetype n = text.size();
    // Nearly every line is printable ASCII: checked and narrowed in two branch-free loops the compiler vectorises.
    // As signed 16-bit values, everything from U+8000 up is negative and so below the blank.
    qint16 lowest = 0x7FFF;
    qint16 highest = 0;
    for (qsizetype i = 0; i < n; ++i) {
        lowest = std::min(lowest, qint16(in[i]));
        highest = std::max(highest, qint16(in[i]));
    }
    if (lowest >= 0x20 && highest < 0x7F) {
        for (qsizetype i = 0; i < n; ++i) p[i] = char(in[i]);
        p += n;
    } else {
        for (const QChar c : text) *p++ = cp1252Byte(breaksLine(c) ? u' ' : c.unicode());
    }
    *p++ = '\r';
    *p++ = '\n';
}

}  // namespace

BusLog::BusLog(LoggingView& view) : view_(view) {}

BusLog::~BusLog() { closeLogFile(); }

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
    appendLogLine(held_, TimestampMs(), text);
    if (!logBatchOpen() || held_.size() >= kMaxHeldBytes) writeHeldLines();
}

void BusLog::logBatchEnded() { writeHeldLines(); }

// One write call for everything held; the file is unbuffered, so the lines are in the file when it returns.
void BusLog::writeHeldLines() {
    if (held_.isEmpty()) return;
    if (isOpen()) file_->write(held_);
    held_.resize(0);
}

void BusLog::closeLogFile() {
    writeHeldLines();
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
        closeLogFile();
        const QString base = dataPath(logFileBaseName());
        auto file = std::make_unique<QFile>();
        for (int n = 1; n <= kMaxSameNameFiles; ++n) {
            file->setFileName(base + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".log"));
            if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) break;
            if (!file->exists()) break;  // failed for another reason than the name being taken
        }
        if (!file->isOpen())
            raiseError(kFileAccessError, QStringLiteral("Path/File access error: %1 (%2)")
                                             .arg(QDir::toNativeSeparators(file->fileName()), file->errorString()));
        logFile_ = file->fileName();
        file_ = std::move(file);
        writeLogHeader();
    });
}

void BusLog::writeLogHeader() {
    chain(u"writeLogHeader", [&] {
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
    });
}

void BusLog::setLogging(bool loggingOn, bool initialAppLoading) {
    if (!initialAppLoading && view_.logChecked() == loggingOn) return;
    view_.setLogChecked(loggingOn);
    view_.setRecordPressed(loggingOn);
    SaveSetting(QStringLiteral("AppLogIbusMsgs"), QString::number(loggingOn ? 1 : 0));
    if (loggingOn) {
        try {
            CreateNewLogFile();
        } catch (const QmError&) {
            // Never show logging as on while nothing is logged.
            view_.setLogChecked(false);
            view_.setRecordPressed(false);
            SaveSetting(QStringLiteral("AppLogIbusMsgs"), QStringLiteral("0"));
            showLoggingState({});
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
