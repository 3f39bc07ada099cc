/*
 * Runs the distance test from one toggle button. A start reads the unit's identity as a job that
 * holds the bus, then turns on a timer; each tick sends one request without waiting, and the
 * answer comes back separately through the frame listener, which paints the circles and texts.
 * Three pieces of state work together: the button's Tag decides what the next click does, running_
 * opens the listener, and poll_ picks the request. Stopping closes all three but leaves the last
 * readout visible, and unloading saves the settings and drops the listener.
 */
#include "diagnostics/PdcWindow.h"

#include "bus/BusRequester.h"
#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Frame.h"
#include "bus/Identity.h"
#include "bus/Reply.h"
#include "frame/core/ClassicTimer.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/LogSink.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "frame/widgets/Twips.h"
#include "link/LinkState.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace qm {

namespace {
const QString kUnitsKey = QStringLiteral("PDCdisplayUnitsCm");
const QString kIdentityReply = QStringLiteral("60 10 A0 86 91 64 07 01 00 01 01 30 01 11 15 90");
constexpr int kCircleLeft = 480;
constexpr int kCircleTop = 360;
constexpr int kCircleSize = 350;
constexpr int kCircleStep = 800;
constexpr int kGap = 200;

QColor colourOf(pdc::SensorColour c, const QWidget* w) {
    switch (c) {
    case pdc::SensorColour::Red: return QColor(255, 0, 0);
    case pdc::SensorColour::Yellow: return QColor(255, 255, 0);
    case pdc::SensorColour::Green: return QColor(0, 255, 0);
    case pdc::SensorColour::ButtonFace: break;
    }
    // ButtonFace has no fixed colour: it is taken from the widget's palette at the time of the
    // call.
    return w->palette().color(QPalette::Button);
}

int tx(int twips) { return twipsToPixelsX(twips); }
int ty(int twips) { return twipsToPixelsY(twips); }
}  // namespace

SensorShape::SensorShape(QWidget* parent) : QWidget(parent), colour_(palette().color(QPalette::Button)) {}

void SensorShape::setFillColor(const QColor& colour) {
    colour_ = colour;
    update();
}

void SensorShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour_);
    p.setPen(palette().color(QPalette::WindowText));
    // The outline is drawn one pixel beyond the rectangle at the right and bottom; without the
    // adjustment it would be cut off there.
    p.drawEllipse(rect().adjusted(0, 0, -1, -1));
}

PdcWindow::PdcWindow(QWidget* owner, BusRequester& link)
    : OneInstanceWindow(owner, kFixedDialogFlags),
      link_(link) {
    Tmr_PDC_Test = new ClassicTimer(this);
    connect(Tmr_PDC_Test, &ClassicTimer::tick, this, [this] { Tmr_PDC_Test_Timer(); });
    buildControls();
    ApplyAppFont(this);
    Tmr_PDC_Test->setEnabled(false);
    Tmr_PDC_Test->setInterval(int(keys::PDCtestPollInterval.read()));
    // Anything but "False", in whatever case, means centimetres, also a setting that is not there
    // yet.
    const bool cm = GetSetting(kUnitsKey, QStringLiteral("True")).compare(QStringLiteral("False"), Qt::CaseInsensitive) != 0;
    // setChecked does not emit clicked, so OptUnits_Click does not run here.
    OptUnits[cm ? 0 : 1]->setChecked(true);

    // The unit's replies while the test runs.
    const FrameRoute unitToTester{
        .senders = {dev::kPdc}, .receivers = {dev::kTester}, .active = [this] { return running_; }};
    // The callback holds this window's pointer, so the registration must not outlive the window:
    // replies_ owns it and unloading resets it.
    replies_ = link_.frameSource().addFrameListener(FrameSlot::PdcTest, unitToTester,
                                                    [this](const ReceivedFrame& f) { UpdatePDCdisplay(f.ik); });
}

void PdcWindow::buildControls() {
    // The front frame on top, the rear one below it; four circles each, their texts 200 twips below.
    const int frameWidth = kCircleLeft + 3 * kCircleStep + kCircleSize + kCircleLeft;
    // 360 + 350 + 200 + 300 + 150 = 1360 twips; the rear frame's top and everything below it are
    // derived from this, so a change here moves them along.
    const int frameHeight = kCircleTop + kCircleSize + kGap + 300 + 150;
    constexpr int frameLeft = 120;
    Frame[1] = makeNamed<QGroupBox>(this, "Frame(1)");
    placeInTwips(Frame[1], frameLeft, 120, frameWidth, frameHeight);
    Frame[0] = makeNamed<QGroupBox>(this, "Frame(0)");
    placeInTwips(Frame[0], frameLeft, 120 + frameHeight + kGap, frameWidth, frameHeight);
    for (int s = 0; s < pdc::kSensors; ++s) {
        QGroupBox* frame = Frame[s < 4 ? 0 : 1];
        // Sensor 6 is the third of the front group: 480 + 2 * 800 = 2080 twips.
        const int left = kCircleLeft + (s % 4) * kCircleStep;
        Shp_PDC_Sensor[s] = new SensorShape(frame);
        Shp_PDC_Sensor[s]->setObjectName(QStringLiteral("Shp_PDC_Sensor(%1)").arg(s));
        // The height uses the horizontal scale too, so the circle stays round where the two scales
        // differ.
        Shp_PDC_Sensor[s]->setGeometry(tx(left), ty(kCircleTop), tx(kCircleSize), tx(kCircleSize));
        Lbl_PDC_Dist[s] = new QLabel(frame);
        Lbl_PDC_Dist[s]->setObjectName(QStringLiteral("Lbl_PDC_Dist(%1)").arg(s));
        Lbl_PDC_Dist[s]->setTextFormat(Qt::PlainText);
        // Only the vertical position is final; centreText sets the horizontal one again for each
        // text.
        Lbl_PDC_Dist[s]->move(tx(left), ty(kCircleTop + kCircleSize + kGap));
    }
    const int below = 120 + 2 * frameHeight + kGap;
    Label1 = makeNamed<QLabel>(this, "Label1");
    Label1->setTextFormat(Qt::PlainText);
    placeInTwips(Label1, frameLeft, below + 120, 700, 300);
    Label2 = makeNamed<QLabel>(this, "Label2");
    Label2->setTextFormat(Qt::PlainText);  // device text
    // The identity (part number, versions, date) takes two lines in a window this narrow.
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeInTwips(Label2, frameLeft + 750, below + 120, frameWidth - 750, 600);
    Label3 = makeNamed<QLabel>(this, "Label3");
    Label3->setTextFormat(Qt::PlainText);
    placeInTwips(Label3, frameLeft, below + 120 + 600 + kGap, frameWidth, 300);
    const int runTop = below + 120 + 900 + 2 * kGap;
    // Made left to right, the order Tab takes: the units, Run, Close.
    const char* units[] = {"cm", "in"};
    for (int i = 0; i < 2; ++i) {
        OptUnits[i] = new QRadioButton(QString::fromLatin1(units[i]), this);
        OptUnits[i]->setObjectName(QStringLiteral("OptUnits(%1)").arg(i));
        OptUnits[i]->setGeometry(tx(2 * frameLeft), ty(runTop - 100 + i * 350), tx(900), ty(250));
        connect(OptUnits[i], &QRadioButton::clicked, this, [this, i] { OptUnits_Click(i); });
    }
    constexpr int buttonWidth = 1100;
    Cmd_Run = makeNamed<QPushButton>(this, "Cmd_Run");
    placeInTwips(Cmd_Run, frameLeft + frameWidth - 2 * buttonWidth - 120, runTop, buttonWidth, 420);
    Cmd_Close = makeNamed<QPushButton>(this, "Cmd_Close");
    placeInTwips(Cmd_Close, frameLeft + frameWidth - buttonWidth, runTop, buttonWidth, 420);
    setFixedSize(tx(frameWidth + 2 * frameLeft), ty(runTop + 420 + 600 - 400));
    connect(Cmd_Run, &QPushButton::clicked, this, [this] { Cmd_Run_Click(); });
    connect(Cmd_Close, &QPushButton::clicked, this, [this] { close(); });
}

void PdcWindow::loadLngResource(const QString& lng) {
    Frame[0]->setTitle(LoadResString(lng, 1720, 1));
    Frame[1]->setTitle(LoadResString(lng, 1721, 1));
    Cmd_Run->setText(LoadResString(lng, 18, 1));
    Cmd_Close->setText(LoadResString(lng, 807, 1));
    Label1->setText(LoadResString(lng, 1724, 1) + u':');
    Label1->setToolTip(LoadResString(lng, 1724, 2));
    Label2->clear();
    Label3->clear();
    OptUnits[0]->setText(QStringLiteral("cm"));
    OptUnits[1]->setText(QStringLiteral("in"));
    PadToolTips(this);
}

// The radio button itself holds the unit; there is no second copy to keep in step.
bool PdcWindow::centimetres() const { return OptUnits[0]->isChecked(); }

// To be called after each change of a label's text, since the width depends on it. A circle at x
// 32, 23 pixels wide, has its middle at 32 + 11 = 43; a text 30 pixels wide then starts at 43 - 15
// = 28.
void PdcWindow::centreText(int s) {
    QLabel* text = Lbl_PDC_Dist[s];
    text->adjustSize();
    const QWidget* circle = Shp_PDC_Sensor[s];
    text->move(circle->x() + circle->width() / 2 - text->width() / 2, text->y());
}

void PdcWindow::ClearPDC() {
    for (int s = 0; s < pdc::kSensors; ++s) {
        Shp_PDC_Sensor[s]->setFillColor(colourOf(pdc::SensorColour::ButtonFace, this));
        Lbl_PDC_Dist[s]->clear();
        centreText(s);
    }
}

// Greys the texts without clearing them, so the last distances stay readable and can still change
// unit. The next start enables the identity again, and each usable reply the distances.
void PdcWindow::SetPDCdisplayDisabled() {
    for (QLabel* text : Lbl_PDC_Dist) text->setEnabled(false);
    Label2->setEnabled(false);
}

QList<QWidget*> PdcWindow::jobControls() { return {Cmd_Run}; }

void PdcWindow::Cmd_Run_Click() {
    // A button without a Tag yet reads as 0, so the first click starts.
    const bool start = Cmd_Run->property("Tag").toString().toInt() != -1;
    // During the identity read the Tag already says "running" but nothing polls yet; such a click
    // must go on to runJob instead of stopping a test that has not begun.
    if (!start && !jobRunning()) {
        Cmd_Run->setProperty("Tag", QStringLiteral("0"));
        stop();
        return;
    }
    // A click during the identity read is refused as a second job.
    runJob(
        &PdcWindow::Cmd_Run_Click, u"Cmd_Run_Click", windowTitle(),
        [this](WindowJob& job) {
            // The toggle flips first: a failed start leaves it at "running", so the next click stops.
            Cmd_Run->setProperty("Tag", QStringLiteral("-1"));
            this->start(job);
        },
        JobBus::Own);
}

void PdcWindow::start(WindowJob& job) {
    ClearPDC();
    Label2->clear();
    debugTrace(QStringLiteral("! Requesting PDC ID data"));
    // The bus once the display is cleared: a start refused by another job still leaves the toggle at "running".
    job.bus() = link_.beginBusJob();
    const DeviceIdentity identity = getIdentity(link_, dev::kPdc, kIdentityReply);
    // Given back before the polling begins: from here on each tick takes its own turn on the bus.
    job.bus().release();
    CheckResponse(identity.PartNumber.toLatin1());
    debugTrace(QStringLiteral("! PDC ID received OK"));
    Label2->setEnabled(true);
    Label2->setText(formatIdentity(identity, 0));
    // The text holds "%%" where the poll interval belongs.
    Label3->setText(LoadResString(1725).replace(QStringLiteral("%%"), QString::number(Tmr_PDC_Test->interval())));
    Cmd_Run->setText(LoadResString(19));
    // Resets the sequence before the timer can tick, so that the first request is 1B.
    poll_.start();
    Tmr_PDC_Test->setEnabled(true);
    // Until this is set the listener's route is inactive, so the reply to the identity request
    // does not reach the display.
    running_ = true;
    debugTrace(QStringLiteral("! PDC Test Running"));
}

// Also runs after a start that failed, when there is no test to end; it then brings the button and
// the state line back to the stopped state.
void PdcWindow::stop() {
    running_ = false;
    debugTrace(QStringLiteral("! PDC Test Stopped"));
    // Forgets that a reply was shown; otherwise the next test would keep to one request instead of
    // alternating.
    poll_.stop();
    Tmr_PDC_Test->setEnabled(false);
    Label3->setText(LoadResString(1726));
    Cmd_Run->setText(LoadResString(18));
    SetPDCdisplayDisabled();
}

void PdcWindow::Tmr_PDC_Test_Timer() {
    try {
        // While another job holds the bus the tick is skipped, and the request sequence waits with it.
        const BusJob turn = link_.tryBusTurn();
        if (!turn) return;
        const QByteArray data = poll_.nextRequest();
        // Only sends. The answer arrives through the listener, and a tick without one needs no
        // handling: the next tick simply asks again.
        link_.comSendTxMsg(buildSerialPacket(dev::kTester, dev::kPdc, data, app::BusProtocol));
    } catch (const QmError& e) {
        // Off before the error is reported, or further ticks could raise it again while the user
        // reads the message. The Tag stays at "running", so the next click runs stop.
        Tmr_PDC_Test->setEnabled(false);
        // Thrown again inside runHandler, so an error from a tick is handled like one from a click
        // and does not escape into the event loop.
        runHandler(this, u"", windowTitle(), [&] { throw e; });
    }
}

void PdcWindow::UpdatePDCdisplay(const QByteArray& frame) {
    // An unusable frame (a refusal, another reading, a short one) changes nothing, also not the request kind.
    const auto distances = pdc::readDistances(frame);
    if (!distances) return;
    debugTrace(QStringLiteral("! Valid PDC message detected, updating PDC display..."));
    // From now on the poll repeats its current request: if the first usable reply comes after the
    // third tick, 53 00 is sent from then on.
    poll_.replyShown();
    for (int s = 0; s < pdc::kSensors; ++s) {
        const quint8 v = (*distances)[s];
        Lbl_PDC_Dist[s]->setEnabled(true);
        Shp_PDC_Sensor[s]->setFillColor(colourOf(pdc::colourFor(v), this));
        // The unit is asked for with each frame, which lets a change during the test take effect
        // without converting anything.
        Lbl_PDC_Dist[s]->setText(pdc::distanceText(v, centimetres()));
        centreText(s);
    }
}

void PdcWindow::OptUnits_Click(int index) {
    // Makes a direct call select the button as well, as a click already has.
    OptUnits[index]->setChecked(true);
    if (running_) return;  // the next readout uses the new unit
    for (int s = 0; s < pdc::kSensors; ++s) {
        // The distances are not kept as numbers, so the shown text is the source. One decimal in
        // inches is fine enough to get whole centimetres back: "45cm" becomes "17.7in", and 17.7 *
        // 2.54 = 44.96 rounds to 45.
        Lbl_PDC_Dist[s]->setText(pdc::convertedDistanceText(Lbl_PDC_Dist[s]->text(), index == 0));
        centreText(s);
    }
}

// Settings are saved while the controls still hold them; then the timer, the route and the
// registration are shut, so neither a tick nor a frame calls into a window that is going.
void PdcWindow::unloading() {
    SaveSetting(keys::PDCtestPollInterval.key(), Tmr_PDC_Test->interval());
    SaveSetting(kUnitsKey, centimetres() ? QStringLiteral("True") : QStringLiteral("False"));
    Tmr_PDC_Test->setEnabled(false);
    running_ = false;
    replies_.reset();
}

}  // namespace qm
