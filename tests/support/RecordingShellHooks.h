#pragma once
// The main window and the error report as the frame sees them, recording, installed while the fake lives; the
// hooks and the sender in force before are put back at its end. Ending the program throws ProgramEnded, so a
// fatal box in a test unwinds to the test rather than ending the test run.
#include "frame/core/ShellHooks.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qmtest {

struct ProgramEnded {
    int exitCode;
};

class RecordingShellHooks : public qm::ShellHooks, public qm::ErrorReportSender {
public:
    RecordingShellHooks() : previousHooks_(qm::setShellHooks(this)), previousSender_(qm::setErrorReportSender(this)) {}
    ~RecordingShellHooks() override {
        qm::setShellHooks(previousHooks_);
        qm::setErrorReportSender(previousSender_);
    }
    RecordingShellHooks(const RecordingShellHooks&) = delete;
    RecordingShellHooks& operator=(const RecordingShellHooks&) = delete;

    void statusReady() override { events.append(QStringLiteral("status ready")); }
    QList<QByteArray> receiveMsgStack() override {
        events.append(QStringLiteral("stack copied"));
        return stack;
    }
    bool simulationMode() override { return simulation; }
    void endProgram(int exitCode) override { throw ProgramEnded{exitCode}; }
    void setExpertMode(bool on) override {
        events.append(on ? QStringLiteral("setExpertMode(True)") : QStringLiteral("setExpertMode(False)"));
    }
    void updatedMRUsize() override { events.append(QStringLiteral("updatedMRUsize")); }
    bool sendErrorReport(const qm::ErrorReportRequest& request) override {
        events.append(QStringLiteral("report"));
        reports.append(request);
        return reportHandedOn;
    }

    // What happened, in order.
    QStringList events;
    // What the receive stack holds, and the simulation mode.
    QList<QByteArray> stack;
    bool simulation = false;
    QList<qm::ErrorReportRequest> reports;
    bool reportHandedOn = true;  // what sendErrorReport answers

private:
    qm::ShellHooks* previousHooks_;
    qm::ErrorReportSender* previousSender_;
};

}  // namespace qmtest
