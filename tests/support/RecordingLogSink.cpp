// Out of line so that the vtable is compiled once, not in every test.
#include "support/RecordingLogSink.h"

namespace qmtest {

RecordingLogSink::RecordingLogSink() { previous_ = qm::setLogSink(this); }
RecordingLogSink::~RecordingLogSink() { qm::setLogSink(previous_); }
void RecordingLogSink::writeLogLine(const QString& text) { lines.append(text); }

}  // namespace qmtest
