// Out of line so that the vtable and the containers' code are compiled once, not in every test.
#include "support/FakeWindowHost.h"

namespace qmtest {

// Keeps the host that setWindowHost replaced so the destructor can put it back; nested fakes must
// therefore be destroyed in reverse order of construction.
FakeWindowHost::FakeWindowHost() { previous_ = qm::setWindowHost(this); }
FakeWindowHost::~FakeWindowHost() { qm::setWindowHost(previous_); }

QString FakeWindowHost::getDevice(int devSelectOptions) {
    deviceRequests.append(devSelectOptions);
    return deviceAnswer;
}
void FakeWindowHost::ViewAsciiText(const QString& title, const QString& asciiText) {
    // The last field tells the two viewers' records apart in the one list: false for literal text,
    // true for a file's path.
    shown.append({title, asciiText, false});
}
void FakeWindowHost::ViewTextFile(const QString& title, const QString& txtFile) { shown.append({title, txtFile, true}); }
QString FakeWindowHost::SaveFileDialog(const QString& seed, const QString& filter, int filterIndex,
                                       const QString& dialogTitle, bool askOverwrite) {
    saveDialogTitles.append(dialogTitle);
    saveDialogs.append({seed, filter, filterIndex, dialogTitle, askOverwrite});
    return savePathAnswer;
}
void FakeWindowHost::showStatusPanel4Text(const QString& text, bool) {
    panel4Texts.append(text);
    // The list keeps each text in order, this only the latest; while panel4Source is set,
    // statusPanel4Text ignores it.
    panel4Text = text;
}
QString FakeWindowHost::statusPanel4Text() const { return panel4Source ? panel4Source() : panel4Text; }
void FakeWindowHost::setBusLogging(bool on) {
    loggingSwitches.append(on);
    // Switching moves both flags together, whereas setLogMenuChecked changes the check mark alone,
    // so the two can differ afterwards.
    logChecked = logOpen = on;
}
bool FakeWindowHost::isBusLogOpen() const { return logOpen; }
bool FakeWindowHost::isLogMenuChecked() const { return logChecked; }
void FakeWindowHost::setLogMenuChecked(bool on) { logChecked = on; }
void FakeWindowHost::EnableEditingControls() { ++editingControlUpdates; }
void FakeWindowHost::mnuEClear_Click() { ++viewerClears; }

}  // namespace qmtest
