#pragma once
// A stop signal (platform/StopSignals.h) closes the program as the main window's close does: the link reads what
// the system holds for the port and logs every whole frame, the log gets its closing lines and the settings are
// saved. The close waits where the window's close would: for a modal dialog to go (the code that opened it runs
// on as it would after the user's answer) and, inside the window's own close, for a running bus job to end.
// Meanwhile a second signal ends the program at once.
namespace qm {

class QuillmarMainForm;
class StopSignals;

// Wires `stops` to `form`'s close once the window has loaded; a stop that came before closes it from the event
// loop.
void closeOnStopSignals(StopSignals& stops, QuillmarMainForm& form);

}  // namespace qm
