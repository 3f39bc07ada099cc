#pragma once
// Stands in for the log's controls (the Log menu check, the record button, status panel 3) and records what the
// bus log shows on them.
#include "viewer/BusLog.h"

#include <QString>

namespace qmtest {

class RecordingLoggingView : public qm::LoggingView {
public:
    bool logChecked() const override { return checked; }
    void setLogChecked(bool on) override { checked = on; }
    void setRecordPressed(bool pressed) override { record = pressed; }
    void setLoggingPanelText(const QString& text) override { panel3 = text; }
    bool protocolListVisible() const override { return multiProtocol; }

    bool checked = false;
    bool record = false;
    QString panel3;
    bool multiProtocol = true;  // the protocol list is shown: the header names the log multi-protocol
};

}  // namespace qmtest
