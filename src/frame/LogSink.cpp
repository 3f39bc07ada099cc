/*
 * Hands log lines to the one registered sink, held as a plain pointer that is never deleted here.
 */
#include "frame/LogSink.h"

namespace qm {

namespace {
LogSink* g_sink = nullptr;
}

LogSink* setLogSink(LogSink* sink) {
    LogSink* previous = g_sink;
    g_sink = sink;
    return previous;
}

LogSink* logSink() { return g_sink; }

void WriteLogFile(const QString& text) {
    if (g_sink) g_sink->writeLogLine(text);
}

}  // namespace qm
