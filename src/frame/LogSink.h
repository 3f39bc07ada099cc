#pragma once
// The seam behind WriteLogFile: the bus-log writer registers itself as the sink; tests register a recorder.
// With no sink (or no open log) a line is dropped silently: writing a log line never fails.
#include <QString>

namespace qm {

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void writeLogLine(const QString& text) = 0;
};

// Installs the sink and returns the one it replaces (nullptr: none).
LogSink* setLogSink(LogSink* sink);
LogSink* logSink();

// Writes one line to the bus log.
void WriteLogFile(const QString& text);

}  // namespace qm
