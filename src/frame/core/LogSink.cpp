/*
 * Passes bus-log lines to the one installed sink and tells it when the outermost batch has ended.
 */
#include "frame/core/LogSink.h"

#include "frame/core/ByteText.h"

namespace qm {

namespace {
// Not owned: whoever installs a sink must take it out again before destroying it.
LogSink* g_sink = nullptr;
int g_batchDepth = 0;
}  // namespace

LogSink* setLogSink(LogSink* sink) {
    LogSink* previous = g_sink;
    g_sink = sink;
    return previous;
}

LogSink* logSink() { return g_sink; }

void WriteLogFile(const QString& text) {
    if (g_sink) g_sink->writeLogLine(text);
}

void WriteFrameToLogFile(const QByteArray& frame) {
    if (g_sink) g_sink->writeFrameLine(frame);
}

void LogSink::writeFrameLine(const QByteArray& frame) { writeLogLine(BytesToHex(frame)); }

LogLineBatch::LogLineBatch() { ++g_batchDepth; }

LogLineBatch::~LogLineBatch() {
    // With two nested batches the count goes 2, 1, 0, and only the last step reaches the sink.
    if (--g_batchDepth == 0 && g_sink) g_sink->logBatchEnded();
}

bool logBatchOpen() { return g_batchDepth > 0; }

}  // namespace qm
