#pragma once
// The telephone window against a unit on a pseudo-terminal that answers every request from a table, as a row of
// LateRepeatingDevice says: Read, Code and Read ID of the unit type under test.
#include "FakeTelUnits.h"

#include "coding/tel/TelTypes.h"
#include "coding/tel/TelWindow.h"
#include "frame/widgets/ProgressLogWindow.h"
#include "support/LateRepeatingDevice.h"

#include <QPushButton>

namespace qmtest {

class TelOnTheLine : public DeviceOnTheLineTest {
protected:
    // The unit of the list's position `type`, named `unit` in the window's boxes ("ULF", "TCU").
    TelOnTheLine(int type, const char* unit) : type_(type), unit_(unit) {
        dialogs.questionsAnswerNo = true;  // no error report
    }
    ~TelOnTheLine() override {
        delete qm::TelWindow::loaded();
        delete qm::ProgressLogWindow::loaded();
    }

    JobEnd run(Job job) override {
        qm::TelWindow& w = *qm::TelWindow::instance();
        const qsizetype before = dialogs.messages.size();
        const QPushButton* step = job == Job::Read ? w.Cmd_ReadTel : job == Job::Code ? w.Cmd_CodeTel : w.Cmd_ReadID;
        // Code is offered once a Read has ended: before that the window refuses it by leaving its button off.
        const bool refused = job == Job::Code && !step->isEnabled();
        switch (job) {
        case Job::Read:
            w.setTelType(type_);
            w.Cmd_ReadTel_Click();
            break;
        case Job::Code: w.Cmd_CodeTel->click(); break;
        case Job::ReadId: w.Cmd_ReadID_Click(); break;
        }
        const bool boxed = dialogs.messages.size() > before;
        const QString box = boxed ? dialogs.messages.last().text : QString();
        const bool succeeded = job == Job::Read   ? box.startsWith(telReadDone(unit_))
                               : job == Job::Code ? box == telCodedAndVerified(unit_)
                                                  : !boxed && w.telType() == type_;
        return {box, succeeded, refused, lastBoxTitledWith(before, *step)};
    }

private:
    int type_;
    const char* unit_;
};

}  // namespace qmtest
