#pragma once
// Stands in for the log's controls (the Log menu check, the record button, status panel 3) and records what the
// bus log shows on them, and the failed writes it reports.
#include "viewer/BusLog.h"

#include <QString>

#include <vector>

namespace qmtest {

class RecordingLoggingView : public qm::LoggingView {
public:
    bool logChecked() const override { return checked; }
    void setLogChecked(bool on) override { checked = on; }
    void setRecordPressed(bool pressed) override { record = pressed; }
    void setLoggingPanelText(const QString& text) override { panel3 = text; }
    bool protocolListVisible() const override { return multiProtocol; }
    void logWriteFailed(const qm::QmError& error) override { writeErrors.push_back(error); }

    bool checked = false;
    bool record = false;
    QString panel3;
    bool multiProtocol = true;  // the protocol list is shown: the header names the log multi-protocol
    std::vector<qm::QmError> writeErrors;  // the failed writes reported, in order
};

}  // namespace qmtest
