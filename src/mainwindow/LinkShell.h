#pragma once
// The main window as the bus link sees it: the COM list, the settings box and the port text, the protocol list,
// the status panels, the D-Bus and simulation menus, the caption and the wait cursor. The window owns it and hands
// it to the link.
#include "link/Seams.h"

#include <QString>

class QWidget;

namespace qm {

class QuillmarMainForm;

class LinkShell final : public MainShell {
public:
    explicit LinkShell(QuillmarMainForm& form) : form_(form) {}

    QWidget* shellWidget() override;
    bool IsLoading() const override;

    QString panelText(int panel) const override;
    void setPanelText(int panel, const QString& text) override;
    bool panelEnabled(int panel) const override;
    void setPanelEnabled(int panel, bool enabled) override;
    void showStatusPanel4Text(const QString& text, bool workbench) override;

    int comCount() const override;
    QString comCaption(int index) const override;
    int comItemValue(int index) const override;
    void comInsert(int index, const QString& caption, int itemValue) override;
    void comRemove(int index) override;
    void comClear() override;
    int comSelectedIndex() const override;
    void setComSelectedIndex(int index) override;

    QString comSettingsText() const override;
    void setComSettingsText(const QString& text) override;
    void setComPortText(const QString& text, const QString& toolTip) override;

    int busProtocolIndex() const override;
    QString busProtocolEntry(int index) const override;

    void setWaitCursor(bool waiting) override;
    // While the protocol is D-Bus: Scan > Service Information, Code > Clock and Tools > Emulate are hidden.
    void setDBusMenusHidden(bool hidden) override;
    void setSimulationMenuChecked(bool checked) override;
    void updateMainCaption() override;
    void MDIForm_Resize() override;
    void showBatteryVoltage(const QString& languageCode, int millivolts) override;

private:
    QuillmarMainForm& form_;
};

}  // namespace qm
