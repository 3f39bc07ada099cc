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

    // ---- MainShell ----
    QWidget* shellWidget() override { return nullptr; }
    bool IsLoading() const override { return loading; }
    QString panelText(int p) const override { return panels.value(p); }
    void setPanelText(int p, const QString& t) override {
        panels[p] = t;
        panelHistory[p].append(t);
    }
    bool panelEnabled(int p) const override { return !greyed.value(p, false); }
    void setPanelEnabled(int p, bool enabled) override { greyed[p] = !enabled; }
    void showStatusPanel4Text(const QString& text, bool workbench) override {
        panels[qm::panel::Vehicle] = workbench ? QStringLiteral("<workbench>") : text;
    }
    int comCount() const override { return int(com.size()); }
    QString comCaption(int i) const override { return com.at(size_t(i)).caption; }
    int comItemValue(int i) const override { return com.at(size_t(i)).value; }
    void comInsert(int i, const QString& caption, int value) override {
        com.insert(com.begin() + i, ComEntry{caption, value});
        if (selected >= i) ++selected;
    }
    void comRemove(int i) override {
        com.erase(com.begin() + i);
        if (selected == i) selected = -1;
        else if (selected > i) --selected;
    }
    void comClear() override {
        com.clear();
        selected = -1;
    }
    int comSelectedIndex() const override { return selected; }
    void setComSelectedIndex(int i) override { selected = i; }
    QString comSettingsText() const override { return settingsBox; }
    void setComSettingsText(const QString& t) override { settingsBox = t; }
    void setComPortText(const QString& t) override { portText = t; }
    int busProtocolIndex() const override { return protocolIndex; }
    QString busProtocolEntry(int i) const override { return protocolEntries.value(i); }
    void setWaitCursor(bool w) override { waitCursor = w; }
    void setDBusMenusHidden(bool hidden) override { dbusMenusHidden = hidden; }
    void setSimulationMenuChecked(bool checked) override {
        simulationChecked = checked;
        ++simulationCheckChanges;
    }
    void updateMainCaption() override { ++captionUpdates; }
    void MDIForm_Resize() override { ++resizes; }
    void showBatteryVoltage(const QString&, int mv) override { batteryShown.append(mv); }

    QStringList comCaptions() const {
        QStringList l;
        for (const auto& e : com) l.append(e.caption);
        return l;
    }
    QList<int> comValues() const {
        QList<int> l;
        for (const auto& e : com) l.append(e.value);
        return l;
    }

    // ---- BusStatusListener ----
    void showActivity(Activity a) override { activities.append(a); }
    void showBusBusy() override {
        busStates.append(QStringLiteral("busy"));
        lampLit = true;
    }
    void showBusIdle() override {
        busStates.append(QStringLiteral("idle"));
        lampLit = false;
    }
    void showBusIdleFor(int ms) override { busStates.append(QStringLiteral("idle %1 ms").arg(ms)); }
    void showBusAsleep() override { busStates.append(QStringLiteral("asleep")); }
    bool showBufferFill(int bytes) override {
        gaugeFills.append(bytes);
        return gaugeGrows;
    }
    void clearBufferFill() override { ++gaugeClears; }
    bool shrinkBufferScale() override {
        ++gaugeShrinks;
        return gaugeAtSmallest;
    }
    void frameShown() override { ++framesShown; }
    void pollMouse() override { ++mousePolls; }

    // MainShell's record.
    bool loading = false;
    QMap<int, QString> panels;
    QMap<int, QStringList> panelHistory;
    QMap<int, bool> greyed;
    std::vector<ComEntry> com;
    int selected = -1;
    QString settingsBox, portText;
    int protocolIndex = 0;
    QStringList protocolEntries{QStringLiteral("Auto"), QStringLiteral("I/K-Bus"), QStringLiteral("D-Bus")};
    bool waitCursor = false, dbusMenusHidden = false, simulationChecked = false;
    int simulationCheckChanges = 0, captionUpdates = 0, resizes = 0;
    QList<int> batteryShown;

    // The bus-status view's record, and its gauge's answers.
    QList<Activity> activities;
    QStringList busStates;
    bool lampLit = false;
    QList<int> gaugeFills;
    int gaugeClears = 0, gaugeShrinks = 0, framesShown = 0, mousePolls = 0;
    bool gaugeGrows = false;
    bool gaugeAtSmallest = true;
};

}  // namespace qmtest
