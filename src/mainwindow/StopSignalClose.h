#pragma once
// A stop signal (platform/StopSignals.h) closes the program as the main window's close does, within a bound: the
// link reads what the system holds for the port and logs every whole frame, the log gets its closing lines and the
// settings are saved. From the signal on nothing waits for a user: an open box or dialog goes as Escape takes it
// down and a later one is answered so at once (DialogPresenter::closeForExit). The status bar says the program is
// closing; a bus job ends as its Cancel ends it, or at its next request (a coding being written runs to its end,
// BusJobGuard::stopJobs, and the status bar says how far it has come; of a request under way, the status bar says
// which device's reply it waits for and how long at most); a pause ends at once. The window closes
// once no modal window stands in the way (the code that opened it runs on first) and, inside the window's own
// close, once the bus job has ended. Meanwhile a second signal ends the program at once.
namespace qm {

class QuillmarMainForm;
class StopSignals;

// From the first signal of `stops` on, nothing waits for a user: start-up wires it before the main window exists.
void dismissDialogsOnStopSignals(StopSignals& stops);
// Wires `stops` to `form`'s close once the window has loaded; a stop that came before closes it from the event
// loop.
void closeOnStopSignals(StopSignals& stops, QuillmarMainForm& form);

}  // namespace qm
