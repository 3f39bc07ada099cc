#pragma once
// The seam behind WriteLogFile: the bus-log writer registers itself as the sink; tests register a recorder.
// With no sink (or no open log) a line is dropped silently: writing a log line never fails.
#include "frame/core/ProgramState.h"

#include <QString>

#include <concepts>
#include <utility>

namespace qm {

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void writeLogLine(const QString& text) = 0;
    // The raw line of a frame: its bytes as BytesToHex writes them. A sink may write it without making the text.
    virtual void writeFrameLine(const QByteArray& frame);
    // The outermost LogLineBatch ended: lines held back meanwhile are due now.
    virtual void logBatchEnded() {}
};

// Installs the sink and returns the one it replaces (nullptr: none).
LogSink* setLogSink(LogSink* sink);
LogSink* logSink();

// Writes one line to the bus log.
void WriteLogFile(const QString& text);
// Writes the raw line of a frame (its hex text) to the bus log.
void WriteFrameToLogFile(const QByteArray& frame);

// A trace line, written only in debug mode (or verbose debug mode, below). Where the text is built, pass a
// callable that builds it, so that nothing is built with debugging off.
inline void debugTrace(const QString& text) {
    if (app::DebugMode) WriteLogFile(text);
}
template <class MakeText>
requires std::invocable<MakeText&>
void debugTrace(MakeText&& makeText) {
    if (app::DebugMode) WriteLogFile(std::forward<MakeText>(makeText)());
}

// A trace line, written only in verbose debug mode. Where the text is built (hex of a frame, numbers), pass a
// callable that builds it: the receive path is hot, and with verbose logging off it costs one test.
inline void verboseTrace(const QString& text) {
    if (app::VerboseDebugMode) WriteLogFile(text);
}
template <class MakeText>
requires std::invocable<MakeText&>
void verboseTrace(MakeText&& makeText) {
    if (app::VerboseDebugMode) WriteLogFile(std::forward<MakeText>(makeText)());
}

// The lines of one event (a receive event: all the frames cut from it) while it lives: the sink may hold them and
// write them together when the outermost batch ends, in their order and with the time stamps they got when
// written. A program stopped meanwhile loses at most the lines of that event.
class LogLineBatch {
public:
    LogLineBatch();
    ~LogLineBatch();
    LogLineBatch(const LogLineBatch&) = delete;
    LogLineBatch& operator=(const LogLineBatch&) = delete;
};

// True while a LogLineBatch lives.
bool logBatchOpen();

}  // namespace qm
