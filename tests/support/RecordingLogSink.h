#pragma once
// Records every bus-log line written while it is installed.
#include "frame/core/LogSink.h"

#include <QStringList>

namespace qmtest {

class RecordingLogSink : public qm::LogSink {
public:
    RecordingLogSink();
    ~RecordingLogSink() override;
    RecordingLogSink(const RecordingLogSink&) = delete;
    RecordingLogSink& operator=(const RecordingLogSink&) = delete;

    void writeLogLine(const QString& text) override;

    QStringList lines;

private:
    qm::LogSink* previous_ = nullptr;
};

}  // namespace qmtest
