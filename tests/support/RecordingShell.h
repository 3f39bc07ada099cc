/*
 * One object plays both roles: SimulatedEngine and SimulatedLink pass the same shell to the
 * LinkEngine constructor and, through setBusStatus, as the listener. The record is plain public
 * data, so a test sets the answers and reads what was noted straight from the fields. An engine
 * keeps using the shell while it runs, so the shell has to outlive it; both holders reset the
 * engine they own in their destructor, before their shell member goes.
 */
#pragma once
// The main window as the bus link sees it, recording: its status panels, COM and protocol lists, menus and
// caption (MainShell), and what the link reports to its bus-status view. The gauge's answers are set by the test.
#include "link/Seams.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace qmtest {

class RecordingShell : public qm::MainShell, public qm::BusStatusListener {
public:
    struct ComEntry {
        QString caption;
        int value;
    };

    RecordingShell();
    ~RecordingShell() override;

    // ---- MainShell ----
    QWidget* shellWidget() override;
    bool IsLoading() const override;
    QString panelText(int p) const override;
    void setPanelText(int p, const QString& t) override;
    bool panelEnabled(int p) const override;
    void setPanelEnabled(int p, bool enabled) override;
    void showStatusPanel4Text(const QString& text, bool workbench) override;
    int comCount() const override;
    QString comCaption(int i) const override;
    int comItemValue(int i) const override;
    void comInsert(int i, const QString& caption, int value) override;
    void comRemove(int i) override;
    void comClear() override;
    int comSelectedIndex() const override;
    void setComSelectedIndex(int i) override;
    QString comSettingsText() const override;
    void setComSettingsText(const QString& t) override;
    void setComPortText(const QString& t, const QString& tip) override;
    int busProtocolIndex() const override;
    QString busProtocolEntry(int i) const override;
    void setWaitCursor(bool w) override;
    void setDBusMenusHidden(bool hidden) override;
    void setSimulationMenuChecked(bool checked) override;
    void updateMainCaption() override;
    void MDIForm_Resize() override;
    void showBatteryVoltage(const QString&, int mv) override;

    // Neither is an override; they are for the test, since ComEntry has no operator== and a vector
    // of it cannot be compared whole.
    QStringList comCaptions() const;
    QList<int> comValues() const;

    // ---- BusStatusListener ----
    void showActivity(Activity a) override;
    void showBusBusy() override;
    void showBusIdle() override;
    void showBusIdleFor(int ms) override;
    void showBusAsleep() override;
    bool showBufferFill(int bytes) override;
    void clearBufferFill() override;
    bool shrinkBufferScale() override;
    void frameShown() override;
    void pollMouse() override;

    // MainShell's record.
    bool loading = false;
    // A panel without an entry reads as an empty string through value(); operator[] on a non-const
    // map would add the entry.
    QMap<int, QString> panels;
    QMap<int, QStringList> panelHistory;
    QMap<int, bool> greyed;
    std::vector<ComEntry> com;
    // -1 lies outside every list position, which matches com starting empty.
    int selected = -1;
    QString settingsBox, portText, portTip;
    int protocolIndex = 0;
    // Positions count from 0: "Auto" is 0, where protocolIndex starts, "I/K-Bus" 1 and "D-Bus" 2.
    QStringList protocolEntries{QStringLiteral("Auto"), QStringLiteral("I/K-Bus"), QStringLiteral("D-Bus")};
    bool waitCursor = false, dbusMenusHidden = false, simulationChecked = false;
    int simulationCheckChanges = 0, captionUpdates = 0, resizes = 0;
    QList<int> batteryShown;

    // The bus-status view's record, and its gauge's answers.
    QList<Activity> activities;
    QStringList busStates;
    bool lampLit = false;
    QList<int> gaugeFills;
    // Plain running totals from construction on; to count from a later point, a test compares with
    // an earlier reading.
    int gaugeClears = 0, gaugeShrinks = 0, framesShown = 0, mousePolls = 0;
    bool gaugeGrows = false;
    bool gaugeAtSmallest = true;
};

}  // namespace qmtest
