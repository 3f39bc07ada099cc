/*
 * Turns the link's activity, bus state and buffer fill into panel texts, a lamp and a gauge on the
 * main window. The status calls write to the form directly, while gauge values are first kept in
 * members and reach the widgets through drawGauge, run by a ScreenPace. What was last drawn is
 * remembered too, so unchanged values cost no widget work.
 */
#include "mainwindow/BusStatusView.h"

#include "mainwindow/MainWindow.h"

#include "frame/widgets/ScreenPace.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>

#include <algorithm>

namespace qm {

namespace {
constexpr int kGaugeLowest = 32;
constexpr int kGaugeHighest = 16384;
}  // namespace

// Both callbacks capture this object, so neither may run after it is gone.
BusStatusView::BusStatusView(QuillmarMainForm& form)
    : form_(form),
      gaugePace_(std::make_unique<ScreenPace>(&form, [this] { drawGauge(); })),
      editPace_(std::make_unique<ScreenPace>(&form, [this] {
          form_.EnableEditingControls();
          form_.enableClearAll();
      })) {}

BusStatusView::~BusStatusView() = default;

void BusStatusView::showActivity(Activity activity) {
    switch (activity) {
    case Activity::Ready: form_.StatusReady(); return;
    case Activity::Sending: form_.setPanelText(panel::State, form_.txtSendingMessage); return;
    case Activity::WaitingForReply: form_.setPanelText(panel::State, form_.txtWaitingForReply); return;
    case Activity::Receiving: form_.setPanelText(panel::State, form_.txtReceivingMessage); return;
    }
}

void BusStatusView::showBusState(const QString& state) {
    form_.setPanelText(panel::BusState, form_.txtBusStatus + QStringLiteral(": ") + state);
}

void BusStatusView::setLamp(bool lit) {
    QWidget* lamp = form_.RxLED();
    // A lamp whose property was never set reads as unlit, so a first call with false does nothing.
    if (lamp->property("lit").toBool() == lit) return;
    lamp->setProperty("lit", lit);
    // Changing a dynamic property does not repaint a widget by itself.
    lamp->update();
}

void BusStatusView::showBusBusy() {
    showBusState(form_.txtBusBusy);
    setLamp(true);
}

void BusStatusView::showBusIdle() {
    setLamp(false);
    form_.StatusReady();
    showBusState(form_.txtBusIdle);
}

void BusStatusView::showBusIdleFor(int milliseconds) {
    // Dividing by 1000.0 keeps the fraction: 1500 gives 1.5.
    showBusState(form_.txtBusIdle + QStringLiteral(", ") + QString::number(milliseconds / 1000.0) + u' ' +
                 form_.txtBusSec);
    form_.StatusReady();
}

void BusStatusView::showBusAsleep() {
    form_.StatusReady();
    showBusState(form_.txtBusSleep);
}

// The scale doubles until the buffer fits (it stops at its top), so it changes seldom.
bool BusStatusView::showBufferFill(int bytes) {
    bool grew = false;
    // A count equal to the scale also doubles it: 32 bytes give 64, and 100 bytes give 128. At
    // 16384 the scale stays and the value is capped to it.
    while (gaugeMax_ <= bytes && gaugeMax_ < kGaugeHighest) {
        gaugeMax_ *= 2;
        grew = true;
    }
    gaugeValue_ = std::min(bytes, gaugeMax_);
    if (grew) {
        gaugePace_->drawNow();
    } else if (gaugeValue_ != shownValue_) {
        gaugePace_->changed();
    }
    return grew;
}

void BusStatusView::clearBufferFill() {
    gaugeValue_ = 0;
    gaugePace_->drawNow();
}

// Halves the scale one step per call and returns true once it is at its lowest: 128 gives 64 and
// false, 64 gives 32 and true.
bool BusStatusView::shrinkBufferScale() {
    if (gaugeMax_ > kGaugeLowest) gaugeMax_ /= 2;
    const bool smallest = gaugeMax_ < 48;
    if (smallest) gaugeMax_ = kGaugeLowest;
    // A value above the new scale is cut to it, so the text shows the cut number until the next
    // showBufferFill.
    gaugeValue_ = std::min(gaugeValue_, gaugeMax_);
    gaugePace_->drawNow();
    return smallest;
}

void BusStatusView::drawGauge() {
    if (gaugeValue_ == shownValue_ && gaugeMax_ == shownMax_) return;
    QProgressBar* gauge = form_.pBar_Buffer();
    gauge->setRange(0, gaugeMax_);
    gauge->setValue(std::clamp(gaugeValue_, 0, gaugeMax_));
    form_.txt_pBarBufSize()->setText(QStringLiteral("%1/%2 ").arg(gaugeValue_).arg(gaugeMax_));
    shownValue_ = gaugeValue_;
    shownMax_ = gaugeMax_;
}

// Clear All is usable at once; the rest of the Edit menu follows at the screen's pace.
void BusStatusView::frameShown() {
    form_.enableClearAll();
    editPace_->changed();
}

void BusStatusView::pollMouse() {
    // Only a held button is reported here; a release is not.
    if (QGuiApplication::mouseButtons() & Qt::RightButton) form_.MDIForm_MouseRightButtonState(true);
}

}  // namespace qm
