// Out of line so that the vtables and the containers' code are compiled once, not in every test.
#include "support/RecordingShell.h"

namespace qmtest {

RecordingShell::RecordingShell() = default;
RecordingShell::~RecordingShell() = default;

// ---- MainShell ----
QWidget* RecordingShell::shellWidget() { return nullptr; }
bool RecordingShell::IsLoading() const { return loading; }
// A panel that was never set reads as empty text.
QString RecordingShell::panelText(int p) const { return panels.value(p); }
void RecordingShell::setPanelText(int p, const QString& t) {
    panels[p] = t;
    panelHistory[p].append(t);
}
// The map holds the opposite, greyed, so a panel nobody has touched counts as enabled.
bool RecordingShell::panelEnabled(int p) const { return !greyed.value(p, false); }
void RecordingShell::setPanelEnabled(int p, bool enabled) { greyed[p] = !enabled; }
void RecordingShell::showStatusPanel4Text(const QString& text, bool workbench) {
    // Written straight to the panel, so this text does not enter `panelHistory` as setPanelText's
    // does.
    panels[qm::panel::Vehicle] = workbench ? QStringLiteral("<workbench>") : text;
}
int RecordingShell::comCount() const { return int(com.size()); }
// An index outside the list throws from at(), unlike busProtocolEntry, which gives an empty
// string.
QString RecordingShell::comCaption(int i) const { return com.at(size_t(i)).caption; }
int RecordingShell::comItemValue(int i) const { return com.at(size_t(i)).value; }
void RecordingShell::comInsert(int i, const QString& caption, int value) {
    com.insert(com.begin() + i, ComEntry{caption, value});
    // Keeps the same entry selected when one goes in at or before it: with 2 selected, an insert
    // at 1 makes it 3. With nothing selected, -1 is below any valid index and stays.
    if (selected >= i) ++selected;
}
void RecordingShell::comRemove(int i) {
    com.erase(com.begin() + i);
    // Removing the selected entry leaves nothing selected (-1); removing an earlier one shifts the
    // selection down, so with 3 selected, removing 1 makes it 2.
    if (selected == i) selected = -1;
    else if (selected > i) --selected;
}
void RecordingShell::comClear() {
    com.clear();
    selected = -1;
}
int RecordingShell::comSelectedIndex() const { return selected; }
void RecordingShell::setComSelectedIndex(int i) { selected = i; }
QString RecordingShell::comSettingsText() const { return settingsBox; }
void RecordingShell::setComSettingsText(const QString& t) { settingsBox = t; }
void RecordingShell::setComPortText(const QString& t, const QString& tip) {
    portText = t;
    portTip = tip;
}
int RecordingShell::busProtocolIndex() const { return protocolIndex; }
QString RecordingShell::busProtocolEntry(int i) const { return protocolEntries.value(i); }
void RecordingShell::setWaitCursor(bool w) { waitCursor = w; }
void RecordingShell::setDBusMenusHidden(bool hidden) { dbusMenusHidden = hidden; }
void RecordingShell::setSimulationMenuChecked(bool checked) {
    simulationChecked = checked;
    // Counts each call, even one that sets the value already held.
    ++simulationCheckChanges;
}
void RecordingShell::updateMainCaption() { ++captionUpdates; }
void RecordingShell::MDIForm_Resize() { ++resizes; }
// Only the millivolts are recorded; the text is dropped.
void RecordingShell::showBatteryVoltage(const QString&, int mv) { batteryShown.append(mv); }

QStringList RecordingShell::comCaptions() const {
    QStringList l;
    for (const auto& e : com) l.append(e.caption);
    return l;
}
QList<int> RecordingShell::comValues() const {
    QList<int> l;
    for (const auto& e : com) l.append(e.value);
    return l;
}

// ---- BusStatusListener ----
void RecordingShell::showActivity(Activity a) { activities.append(a); }
void RecordingShell::showBusBusy() {
    busStates.append(QStringLiteral("busy"));
    lampLit = true;
}
void RecordingShell::showBusIdle() {
    busStates.append(QStringLiteral("idle"));
    lampLit = false;
}
// Adds to the history, for example "idle 500 ms" for 500, but leaves `lampLit` as it was; only
// showBusBusy and showBusIdle switch the lamp here. showBusAsleep leaves it alone too.
void RecordingShell::showBusIdleFor(int ms) { busStates.append(QStringLiteral("idle %1 ms").arg(ms)); }
void RecordingShell::showBusAsleep() { busStates.append(QStringLiteral("asleep")); }
// The fill is only recorded; the result is whatever `gaugeGrows` holds, whatever the number of
// bytes.
bool RecordingShell::showBufferFill(int bytes) {
    gaugeFills.append(bytes);
    return gaugeGrows;
}
void RecordingShell::clearBufferFill() { ++gaugeClears; }
bool RecordingShell::shrinkBufferScale() {
    ++gaugeShrinks;
    // The answer comes from the `gaugeAtSmallest` flag and does not depend on how many shrinks
    // were counted.
    return gaugeAtSmallest;
}
void RecordingShell::frameShown() { ++framesShown; }
void RecordingShell::pollMouse() { ++mousePolls; }

}  // namespace qmtest
