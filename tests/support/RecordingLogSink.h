#pragma once
// Records every bus-log line written while it is installed.
#include "frame/LogSink.h"

#include <QStringList>

namespace qmtest {

class RecordingLogSink : public qm::LogSink {
public:
    RecordingLogSink() { previous_ = qm::setLogSink(this); }
    ~RecordingLogSink() override { qm::setLogSink(previous_); }
    RecordingLogSink(const RecordingLogSink&) = delete;
    RecordingLogSink& operator=(const RecordingLogSink&) = delete;

    void writeLogLine(const QString& text) override { lines.append(text); }

    QStringList lines;

private:
    qm::LogSink* previous_ = nullptr;
};

}  // namespace qmtest
