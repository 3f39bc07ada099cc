#pragma once
// The park distance control test: Run reads the unit's identity and polls it; the unit's replies, handed over by
// the frame dispatch while the test runs, colour eight circles and show their distances. One top-level window.
#include "bus/FrameSource.h"
#include "diagnostics/PdcDisplay.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qm {

class BusRequester;
class ClassicTimer;

// A filled circle.
class SensorShape : public QWidget {
public:
    explicit SensorShape(QWidget* parent);
    void setFillColor(const QColor& colour);
    QColor fillColor() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor colour_;
};

class PdcWindow : public OneInstanceWindow<PdcWindow, QWidget>, public LanguageAware {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "PDC";
    static constexpr bool kKeepsBounds = true;
    // Closing during the identity read hides the window; the read ends, then the window goes (and the test with
    // it). Closing while the test polls ends the test at once: polling is no job.
    static constexpr CloseDuringJob kCloseDuringJob = CloseDuringJob::FinishThenClose;

    std::array<QGroupBox*, 2> Frame{};  // 0 rear, 1 front
    std::array<SensorShape*, pdc::kSensors> Shp_PDC_Sensor{};
    std::array<QLabel*, pdc::kSensors> Lbl_PDC_Dist{};
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;  // the unit's identity
    QLabel* Label3 = nullptr;  // the state line
    QPushButton* Cmd_Run = nullptr;
    QPushButton* Cmd_Close = nullptr;  // closes the window as its title bar and Esc do
    std::array<QRadioButton*, 2> OptUnits{};  // cm, in
    ClassicTimer* Tmr_PDC_Test = nullptr;

    void loadLngResource(const QString& languageCode) override;
    bool isSizable() const override { return false; }

    // Run or Stop, by the toggle in the button's tag.
    void Cmd_Run_Click();
    // One poll request.
    void Tmr_PDC_Test_Timer();
    // A frame from the unit to the tester (I/K form) while the test runs.
    void UpdatePDCdisplay(const QByteArray& PDC_ibus_Msg);
    void SetPDCdisplayDisabled();
    void ClearPDC();
    void OptUnits_Click(int index);

    // True while the test polls; the dispatch hands the unit's replies to the window only then.
    bool running() const { return running_; }
    const pdc::PollSequence& poll() const { return poll_; }

protected:
    // The identity read locks Run.
    QList<QWidget*> jobControls() override;
    void unloading() override;

private:
    friend class OneInstanceWindow<PdcWindow, QWidget>;
    PdcWindow(QWidget* owner, BusRequester& link);
    void buildControls();
    void start(WindowJob& job);
    void stop();
    void centreText(int sensor);
    bool centimetres() const;

    BusRequester& link_;
    pdc::PollSequence poll_;
    bool running_ = false;
    FrameRegistration replies_;
};

}  // namespace qm
