#pragma once
// What the link needs of the main window. The link never includes a window header: the main window implements
// MainShell, and the windows that take received frames register with its frame source (bus/FrameSource.h).
// Tests implement it with a recording fake.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace qm {

// Status-bar panels the link writes (1-based, as the status bar numbers them).
namespace panel {
constexpr int State = 1;
constexpr int Vehicle = 4;
constexpr int Battery = 5;
constexpr int Protocol = 6;
constexpr int BusState = 7;
}  // namespace panel

// The main window's shell, as far as the link uses it.
class MainShell {
public:
    virtual ~MainShell() = default;

    // Owner of the boxes the link shows; nullptr is allowed.
    virtual QWidget* shellWidget() = 0;
    // True while the main window's load runs: selecting a COM entry does not act meanwhile.
    virtual bool IsLoading() const = 0;

    // Status bar `StatusBar1`, panels 1 to 7.
    virtual QString panelText(int panel) const = 0;
    virtual void setPanelText(int panel, const QString& text) = 0;
    virtual bool panelEnabled(int panel) const = 0;  // false = greyed
    virtual void setPanelEnabled(int panel, bool enabled) = 0;
    // Panel 4: the text, or the workbench text (language text 1020) when `workbench` is set.
    virtual void showStatusPanel4Text(const QString& text, bool workbench) = 0;

    // The COM list `Cbo_COM`: entries with a caption and an item value (port number, 0 for the scan entry).
    // The link keeps the list sorted and calls Cbo_COM_Click itself after it selects an entry in code, so
    // setComSelectedIndex only changes what is shown; the list's own user selection calls
    // LinkEngine::Cbo_COM_Click.
    virtual int comCount() const = 0;
    virtual QString comCaption(int index) const = 0;
    virtual int comItemValue(int index) const = 0;
    virtual void comInsert(int index, const QString& caption, int itemValue) = 0;
    virtual void comRemove(int index) = 0;
    virtual void comClear() = 0;
    virtual int comSelectedIndex() const = 0;  // -1: nothing selected
    virtual void setComSelectedIndex(int index) = 0;
    // The port number of the selected entry; 0 for the scan entry or no selection.
    int selectedComValue() const {
        const int index = comSelectedIndex();
        return index >= 0 ? comItemValue(index) : 0;
    }

    // The settings box `Txt_ComSettings`, and the port text `txt_pBarComPort` on the buffer toolbar with its tool
    // tip.
    virtual QString comSettingsText() const = 0;
    virtual void setComSettingsText(const QString& text) = 0;
    virtual void setComPortText(const QString& text, const QString& toolTip) = 0;

    // The protocol list `Cbo_BusProtocol`: the selected index and the caption of an entry (empty when none).
    virtual int busProtocolIndex() const = 0;
    virtual QString busProtocolEntry(int index) const = 0;

    // The wait cursor during a COM port scan.
    virtual void setWaitCursor(bool waiting) = 0;
    // Scan > Service Information, Code > Clock and the emulators of Tools > Emulate are hidden while the protocol
    // is D-Bus; the rest of the Tools menu (Options, the simulation switch) stays.
    virtual void setDBusMenusHidden(bool hidden) = 0;
    // The check mark of Tools > Simulation Mode; while it is set the item is shown in every mode, so the user can
    // always switch simulation off.
    virtual void setSimulationMenuChecked(bool checked) = 0;
    // Rebuilds the title (it shows the simulation mode) in the current language.
    virtual void updateMainCaption() = 0;
    virtual void MDIForm_Resize() = 0;
    // Status panel 5: the battery voltage.
    virtual void showBatteryVoltage(const QString& languageCode, int millivolts) = 0;
};

// Other starts of this program that are closing. One that still holds a serial device (it finishes a coding there
// first) is waited for: the user is not sent to close it.
class ClosingInstances {
public:
    virtual ~ClosingInstances() = default;

    struct Holder {
        bool finishingCoding = false;
        std::unique_ptr<QObject> watch;  // watches it until it has gone; destroyed, it stops
    };
    // The closing start that holds `devicePath`, if one does; `gone` runs once, from the event loop, when it has
    // gone and the device is free.
    virtual std::optional<Holder> holderOf(const QString& devicePath, std::function<void()> gone) = 0;
};

// What the link reports to the main window's bus-status view, which draws it: the activity in status panel 1,
// the bus state in panel 7, the receive lamp `RxLED`, the buffer gauge `pBar_Buffer` with its text, and the
// Edit menu after each shown frame. The link keeps the timers that pace these reports.
class BusStatusListener {
public:
    virtual ~BusStatusListener() = default;

    enum class Activity { Ready, Sending, WaitingForReply, Receiving };
    // Panel 1; the ready text is written only when the panel does not show it already.
    virtual void showActivity(Activity activity) = 0;
    // Bytes arrived: panel 7 busy, the lamp lit.
    virtual void showBusBusy() = 0;
    // The lamp's time is up: the lamp out, ready, panel 7 idle.
    virtual void showBusIdle() = 0;
    // The bus-state tick while the bus is quiet: panel 7 idle for so many milliseconds, ready.
    virtual void showBusIdleFor(int milliseconds) = 0;
    // The bus-state tick after more than a minute of silence: ready, panel 7 asleep.
    virtual void showBusAsleep() = 0;
    // The gauge: the receive buffer holds `bytes` (above 0). True when the gauge's scale had to grow.
    virtual bool showBufferFill(int bytes) = 0;
    // The hold time after the buffer emptied is up: the gauge shows 0.
    virtual void clearBufferFill() = 0;
    // The shrink tick: the scale halves. True once it is back at its smallest.
    virtual bool shrinkBufferScale() = 0;
    // A frame or a run of discarded bytes was shown.
    virtual void frameShown() = 0;
    // The mouse poll's tick: a held right button opens the window pop-up over the menu bar.
    virtual void pollMouse() = 0;
};

}  // namespace qm
