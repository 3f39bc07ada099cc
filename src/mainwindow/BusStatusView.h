#pragma once
// The main window's view of the bus link: the activity and bus-state panels, the receive lamp, the buffer gauge
// with its scale and text, the Edit menu after each shown frame, and the mouse poll for the menu-bar pop-up.
// The link reports; this draws.
#include "link/Seams.h"

#include <memory>

namespace qm {

class QuillmarMainForm;
class ScreenPace;

class BusStatusView : public BusStatusListener {
public:
    explicit BusStatusView(QuillmarMainForm& form);
    ~BusStatusView() override;
    BusStatusView(const BusStatusView&) = delete;
    BusStatusView& operator=(const BusStatusView&) = delete;

    void showActivity(Activity activity) override;
    void showBusBusy() override;
    void showBusIdle() override;
    void showBusIdleFor(int milliseconds) override;
    void showBusAsleep() override;
    bool showBufferFill(int bytes) override;
    void clearBufferFill() override;
    bool shrinkBufferScale() override;
    void frameShown() override;
    void pollMouse() override;

    // The gauge's value and the top of its scale, a power of two from 32 to 16384.
    int gaugeValue() const { return gaugeValue_; }
    int gaugeMaximum() const { return gaugeMax_; }

private:
    void showBusState(const QString& state);
    void setLamp(bool lit);
    void drawGauge();

    QuillmarMainForm& form_;
    int gaugeValue_ = 0;
    int gaugeMax_ = 32;
    // What the gauge shows; the buffer's fill changes with every frame, the gauge at the screen's pace.
    int shownValue_ = -1;
    int shownMax_ = -1;
    std::unique_ptr<ScreenPace> gaugePace_;
    // The Edit menu follows the focused control; a shown frame changes it seldom, but comes 80 times a second.
    std::unique_ptr<ScreenPace> editPace_;
};

}  // namespace qm
