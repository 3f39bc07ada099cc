#pragma once
// The bus log file: one time-stamped text line per event, a new file each time logging is switched on.
// BusLog is the sink behind WriteLogFile (frame/core/LogSink.h) once the main window installs it.
#include "frame/core/LogSink.h"
#include "frame/core/QmError.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QFile;

namespace qm {

// The controls that show the logging switch: Tools > Log I-Bus Messages, the "record" button, status panel 3.
// The main window implements it; BusLog never includes a window header.
class LoggingView {
public:
    virtual ~LoggingView() = default;
    virtual bool logChecked() const = 0;
    virtual void setLogChecked(bool on) = 0;
    virtual void setRecordPressed(bool pressed) = 0;
    virtual void setLoggingPanelText(const QString& text) = 0;
    // The protocol list is shown: the header then names the log multi-protocol.
    virtual bool protocolListVisible() const = 0;
    // A line of the log could not be written (a full disk): logging has been switched off on every control and the
    // file ends on its last whole line. Called from wherever the line was written (a receive event, a timer): the
    // error is to be shown once the program is back in its event loop.
    virtual void logWriteFailed(const QmError& error) = 0;
};

class BusLog final : public LogSink {
public:
    explicit BusLog(LoggingView& view);
    ~BusLog() override;
    BusLog(const BusLog&) = delete;
    BusLog& operator=(const BusLog&) = delete;

    // Switches logging on (a new file with its header) or off. Unless `initialAppLoading`, nothing happens when the
    // Log item's check already equals `loggingOn`. When the new file cannot be made, the switch goes back to off
    // and the error is raised to the caller with "CreateNewLogFile." in front of its source.
    void setLogging(bool loggingOn, bool initialAppLoading);
    // Tools > Log I-Bus Messages (F8) and the "record" button: the opposite of the item's check.
    void menuToolsLog_Click();
    // Status panel 3: text 34 while the Log item is checked, else empty. An empty code means CurrentLanguage.
    void showLoggingState(const QString& lng);

    // Makes a new log file beside the program (the data folder) and writes its header. An existing file of the same
    // name is never emptied: the new one gets "_2", "_3" ... before ".log".
    void CreateNewLogFile();
    void writeLogHeader();

    // The two closing lines of the program's end, then the file is closed. Nothing when no file is open.
    void writeClosingLinesAndClose();
    void closeLogFile();

    bool isOpen() const;
    // Full path of the current or last log file.
    const QString& LogFile() const { return logFile_; }

    // WriteLogFile: one line to the open file; dropped silently when none is open. While a LogLineBatch is open the
    // lines are held and written with one call when it ends (or when they grow large). A write that does not all
    // reach the file switches logging off (see LoggingView::logWriteFailed); it never raises.
    void writeLogLine(const QString& text) override;
    void writeFrameLine(const QByteArray& frame) override;
    void logBatchEnded() override;

    // "yyyy-mm-dd hh:mm:ss.zzz:  text" with the text on one line (singleLineText), so a text from the bus, a file or
    // a script can never start a line of its own.
    static QString formatLogLine(const QString& text);
    // "<program name>_Log_yyyymmdd_hhmmss"; the caller adds the suffix and ".log".
    static QString logFileBaseName();

private:
    // Writes the held lines. On a failed or short write the file is cut back to its last whole line and closed,
    // the lines held are dropped, and the error is returned.
    std::optional<QmError> writeHeldLines();
    // Writes the held lines; a failure switches logging off and is reported to the view.
    void writeHeldLinesOrStop();
    void stopAfterFailedWrite(const QmError& error);
    // Logging off on every control and in the settings.
    void showLoggingOff();
    void lineHeld();
    QByteArrayView stampAt(qint64 msecsSinceEpoch);

    LoggingView& view_;
    QString logFile_;
    std::unique_ptr<QFile> file_;
    qint64 fileBytes_ = 0;  // written to the file, whole lines
    bool holdingHeader_ = false;  // the header's lines are written together, and a failure raises
    QByteArray held_;  // complete lines not yet written
    QByteArray stamp_;  // the time stamp of the millisecond stampMsecs_
    qint64 stampMsecs_ = 0;
};

}  // namespace qm
