#pragma once
// The window side of a coding job's end, the same for every coding window: the job is run, the window keeps what
// it tells (the bytes now in the device, Code's state afterwards), the progress window closes, the window's job
// lets go of the bus and its controls, and one box follows: the refusal, the failure (what the device holds
// now), or the success. What differs between the windows is data.
#include "coding/CodingJob.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace qm {

struct CodingEnd {
    std::function<QWidget*()> owner;  // the boxes' owner, asked when a box is shown
    // What the window keeps of the job's end, before its controls are let go: `error` is none after a good run.
    std::function<void(const CodingJob& coding, const std::optional<QmError>& error)> ended;
    std::function<void()> closeProgress;  // none: the window shows no progress for the job
    bool progressOutlivesBox = false;     // the progress (a log the user reads) closes once the box is gone
    std::function<void()> finish;         // the window's job lets go of the bus and its controls

    QString successText;
    QString successTitle;

    QString handlerName;  // the error box's handler, in front of the error's source
    QString errorTitle;  // the step alone (the button's caption), as every window's error boxes are titled
    // The error the box shows for the one that ended the job.
    std::function<QmError(const CodingJob& coding, const QmError& error)> boxError = codingError;
    // When a step after the writes got no answer, the coding itself is in the device: a warning with this line
    // after the failure's text, in place of the error box. Empty: the error box.
    QString unansweredAfterWrites;
};

// The error as its box shows it: an unsupported coding index by its text and two line breaks.
QmError withCodingIndexText(const QmError& error);

// Runs `coding` and ends it as `end` says; true when the coding was written and verified and every step passed.
bool codeDevice(CodingJob& coding, const CodingEnd& end);

}  // namespace qm
