/*
 * Builds the display's face and turns presses, clicks and timer ticks into bus frames. The
 * constructor creates the controls, places them, announces the unit if the bus can be reached and
 * then starts the poll. From then on each event runs inside handle() and ends in a method that has
 * an emu helper build the frame and passes it to send(). The sender address comes from the role
 * tag and the format from app::BusProtocol, both read at that moment. A key's press, long press
 * and release are tied together by Tmr[1] and heldKey_.
 */
#include "emulators/MidWindow.h"

#include "bus/BusRequester.h"
#include "bus/DeviceAddresses.h"
#include "emulators/BusReach.h"
#include "emulators/EmuButton.h"
#include "emulators/EmuLayout.h"
#include "emulators/EmulatorFrames.h"
#include "emulators/ShapeWidget.h"
#include "frame/widgets/ControlBuilding.h"
#include "link/LinkState.h"

#include <QFontDatabase>
#include <QLineEdit>

namespace qm {

namespace {

// Layout in twips.
constexpr QRectF kSeekDown(360, 360, 700, 455);
constexpr double kKeyWidth = 615;
constexpr double kKeyHeight = 300;
constexpr double kPairGap = 105;
constexpr double kAudioWidth = 735;
constexpr double kInnerHeight = 1830 - 400;  // the design's outer height less caption and borders

const QString kDisplayText = QStringLiteral("Under Construction!");
const QString kTagProperty = QStringLiteral("Tag");
constexpr const char* kAudioCaptions[] = {"AUDIO", "DSP", "HSET", "TEL", "CLOCK", "BC"};
// Indexes into kAudioCaptions and Cmd_Audio, used by layOut() to put the lamps beside their
// buttons. All three are odd, so they fall in the right-hand column; a change in the captions'
// order has to be followed here.
constexpr int kDsp = 1, kTel = 3, kBc = 5;

// A read-only box without focus, so neither Tab nor a click puts a cursor in it. Its height
// depends on the font, which is why layOut() asks for the size hint.
QLineEdit* displayBox(QWidget* parent, const QString& name, double points) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setStyleSheet(QStringLiteral("QLineEdit { background-color: black; color: rgb(255, 128, 0); border: 0; }"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(points);
    box->setFont(font);
    return box;
}

QPushButton* plainButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

MidWindow::MidWindow(QWidget* owner, BusRequester& link, const QString& tag)
    : OneInstanceWindow(owner, emu::kWindowFlags), link_(link) {
    // The tag has to be set before the first frame is built and before Cmd_m's visibility is
    // decided, as both depend on role().
    setRole(tag);
    Shp_VolBkgd = new ShapeWidget(ShapeWidget::Shape::Circle, this);
    Shp_VolBkgd->setFillColor(Qt::darkGray);
    // The blanks push the arrows to the outer sides, because Cmd_m later covers the edge where the
    // two seek buttons meet.
    Cmd_Seek_Dn = plainButton(this, QStringLiteral("Cmd_Seek_Dn"), QStringLiteral("<     "));
    Cmd_Seek_Up = plainButton(this, QStringLiteral("Cmd_Seek_Up"), QStringLiteral("     >"));
    Cmd_m = plainButton(this, QStringLiteral("Cmd_m"), QStringLiteral("m"));
    Txt_Display = displayBox(this, QStringLiteral("Txt_Display"), 14.25);
    for (int i = 0; i < kKeys; ++i) {
        Txt_SftKey[i] = displayBox(this, QStringLiteral("Txt_SftKey(%1)").arg(i), 9.75);
        auto* key = new EmuButton(this);
        key->setObjectName(QStringLiteral("Cmd_Key(%1)").arg(i));
        // The first handler runs at the press, the second at the click. Both capture i by value,
        // since they run long after the loop has ended.
        emu::connectKey(
            key, this, [this, i] { handle(u"Cmd_Key_MouseDown", [&] { Cmd_Key_MouseDown(i); }); },
            [this, i] { handle(u"Cmd_Key_Click", [&] { Cmd_Key_Click(i); }); });
        Cmd_Key[i] = key;
    }
    Cmd_ON = plainButton(this, QStringLiteral("Cmd_ON"), QStringLiteral("ON"));
    for (int i = 0; i < 2; ++i) {
        auto* vol = new EmuButton(this);
        vol->setText(i == 0 ? QStringLiteral("<") : QStringLiteral(">"));
        vol->setObjectName(QStringLiteral("Cmd_Vol(%1)").arg(i));
        // A click: the left button released over it, or the keyboard.
        connect(vol, &EmuButton::activated, this,
                [this, i](bool) { handle(u"Cmd_Vol_Click", [&] { Cmd_Vol_Click(i); }); });
        Cmd_Vol[i] = vol;
    }
    for (int i = 0; i < 6; ++i) {
        Cmd_Audio[i] = plainButton(this, QStringLiteral("Cmd_Audio(%1)").arg(i), QString::fromLatin1(kAudioCaptions[i]));
        QFont small = Cmd_Audio[i]->font();
        small.setPointSize(6);
        Cmd_Audio[i]->setFont(small);
    }
    // The volume group's keys are as small as the unit's: their captions a size smaller than the window's.
    for (QPushButton* key : {Cmd_ON, static_cast<QPushButton*>(Cmd_Vol[0]), static_cast<QPushButton*>(Cmd_Vol[1])}) {
        QFont small = key->font();
        small.setPointSize(7);
        key->setFont(small);
    }
    const QColor lamps[] = {Qt::green, Qt::yellow, Qt::red};
    for (int i = 0; i < 3; ++i) {
        Shp_TelLED[i] = new ShapeWidget(ShapeWidget::Shape::Rectangle, this);
        Shp_TelLED[i]->setFillColor(lamps[i]);
    }
    for (int i = 0; i < 2; ++i) {
        Shp_RndLED[i] = new ShapeWidget(ShapeWidget::Shape::Circle, this);
        // No fill, only the black outline: the lamp shows as an empty ring.
        Shp_RndLED[i]->setFillColor(Qt::transparent);
        Shp_RndLED[i]->setBorderColor(Qt::black);
    }

    // Load: the timers, the face, the announcement, then the poll.
    for (int i = 0; i < 2; ++i) {
        Tmr[i] = new ClassicTimer(this);
        connect(Tmr[i], &ClassicTimer::tick, this, [this, i] { handle(u"Tmr_Timer", [&] { Tmr_Timer(i); }); });
    }
    Tmr[0]->setInterval(10000);
    Tmr[1]->setInterval(1000);
    // Every control must exist by now: layOut() places them all and reads the size hints of the
    // text boxes, whose fonts are already set.
    layOut();
    // Tab as the face reads: the seek group, the volume group below it, the keys, the audio buttons.
    setTabChain({Cmd_Seek_Dn, Cmd_m, Cmd_Seek_Up, Cmd_Vol[0], Cmd_ON, Cmd_Vol[1], Cmd_Key[0]});
    // Decided once, here: a later setRole() changes the sender of the next frames but not this
    // button.
    Cmd_m->setVisible(role() != QLatin1String("R"));
    // Without a port the unit opens quietly and polls once one is open.
    if (emu::busReachable(link_)) {
        // The announcement goes out before the request. It is sent only here; the timer repeats
        // just the request.
        handle(u"Form_Load", [this] {
            MIDDeviceStatusReady(dev::kGlobal, true);
            MIDDevice_Status_Request(dev::kRadio);
        });
    }
    // Started even when the bus could not be reached, as the tick makes its own check. The first
    // tick comes 10 s from here.
    Tmr[0]->setEnabled(true);
    Txt_Display->setText(kDisplayText);
}

QString MidWindow::role() const { return property("Tag").toString(); }

void MidWindow::setRole(const QString& tag) { setProperty("Tag", tag); }

quint8 MidWindow::sender() const { return role() == QLatin1String("R") ? dev::kRearMid : dev::kMid; }

void MidWindow::send(const QByteArray& frame) { link_.comSendTxMsg(frame, false); }

void MidWindow::MIDDevice_Status_Request(quint8 DeviceToInterrogate) {
    send(emu::statusRequest(sender(), DeviceToInterrogate, app::BusProtocol));
}

void MidWindow::MIDDeviceStatusReady(quint8 Requester, bool AfterReset) {
    send(emu::statusReady(sender(), Requester, AfterReset, app::BusProtocol));
}

// Sends the press at once and starts the second after which Tmr_Timer(1) sends the long press.
// There is one heldKey_ for all keys: if key 5 goes down while key 3 is held, the second starts
// again and the long press is sent for 5.
void MidWindow::Cmd_Key_MouseDown(int index) {
    send(emu::midKey(sender(), index, KeyPhase::Press, app::BusProtocol));
    heldKey_ = index;
    Tmr[1]->setEnabled(false);  // the held key's own second
    Tmr[1]->setEnabled(true);
}

// Stopping the timer keeps a short press from becoming a long one. A key let go after 0.4 s sends
// press and release; one held for 2 s sends press, long press and release.
void MidWindow::Cmd_Key_Click(int index) {
    send(emu::midKey(sender(), index, KeyPhase::Release, app::BusProtocol));
    Tmr[1]->setEnabled(false);
}

void MidWindow::Cmd_Vol_Click(int index) { send(emu::midVolume(sender(), index, app::BusProtocol)); }

// Index 1 is the held key's second, any other index the status poll.
void MidWindow::Tmr_Timer(int index) {
    if (index == 1) {
        // Stopped before sending, so a key sends one long press however long it is held.
        Tmr[1]->setEnabled(false);
        send(emu::midKey(sender(), heldKey_, KeyPhase::Long, app::BusProtocol));
        return;
    }
    // Checked at each tick: while the bus is out of reach the tick does nothing, and the timer
    // keeps running for the next try.
    if (emu::busReachable(link_)) MIDDevice_Status_Request(dev::kRadio);
}

// Places everything in twips, starting from kSeekDown; each group's position is derived from the
// one before it, so moving that rectangle moves the whole face.
void MidWindow::layOut() {
    using emu::place;
    place(Cmd_Seek_Dn, kSeekDown);
    const QRectF seekUp = kSeekDown.translated(kSeekDown.width(), 0);
    place(Cmd_Seek_Up, seekUp);
    const QPointF seekEdge(seekUp.left(), seekUp.center().y());
    place(Cmd_m, emu::centredOn(seekEdge, 295, 295));

    // The keys in pairs; the display spans them.
    const double keysLeft = seekUp.right() + 315;
    // i / 2 is a whole-number division, so the gap grows once per pair: keys 0, 1 and 2 start 0,
    // 615 and 1335 twips from keysLeft.
    const auto keyLeft = [&](int i) { return keysLeft + i * kKeyWidth + (i / 2) * kPairGap; };
    // 405 is the least height; a taller font makes the box grow, and the soft-key boxes, the keys
    // and the volume group move down with it.
    const double displayHeight = std::max(405.0, double(pixelsToTwipsY(Txt_Display->sizeHint().height())));
    const QRectF display(keysLeft, seekUp.top(), keyLeft(kKeys - 1) + kKeyWidth - keysLeft, displayHeight);
    place(Txt_Display, display);
    const double softHeight = std::max(240.0, double(pixelsToTwipsY(Txt_SftKey[0]->sizeHint().height())));
    const double softTop = display.bottom() + 60;
    const double keysTop = softTop + softHeight + 60;
    for (int i = 0; i < kKeys; ++i) {
        place(Txt_SftKey[i], QRectF(keyLeft(i), softTop, kKeyWidth, softHeight));
        place(Cmd_Key[i], QRectF(keyLeft(i), keysTop, kKeyWidth, kKeyHeight));
    }
    const double keysBottom = keysTop + kKeyHeight;

    // The volume group under the seek buttons.
    const QRectF volume(seekEdge.x() - 307.5, keysBottom - 615, 615, 615);
    place(Shp_VolBkgd, volume);
    // ON sits in the middle of the circle with a volume key against each side. Together they are
    // 255 + 315 + 255 = 825 twips wide, 105 more than the circle's 615 at either side.
    const QRectF on = emu::centredOn(volume.center(), 315, 255);
    place(Cmd_ON, on);
    place(Cmd_Vol[0], QRectF(on.left() - 255, on.top(), 255, on.height()));
    place(Cmd_Vol[1], QRectF(on.right(), on.top(), 255, on.height()));

    // The audio buttons in two columns right of the display, with the lamps beside them.
    const double column0 = display.right() + 525;
    // The first row is level with the display, the last with the keys, and the second halfway.
    // With the least heights the tops are 360, 742.5 and 1125.
    const double rowTops[] = {display.top(), (display.top() + keysTop) / 2, keysTop};
    QRectF audio[6];
    for (int i = 0; i < 6; ++i) {
        audio[i] = QRectF(column0 + (i % 2) * kAudioWidth, rowTops[i / 2], kAudioWidth, kKeyHeight);
        place(Cmd_Audio[i], audio[i]);
    }
    // A quarter of the key height, 75 twips. With 15 between them the three lamps start at 0, 90
    // and 180 and end at 255, within the TEL button's 300.
    const double lampHeight = std::round(kKeyHeight / 4);
    const double lampLeft = audio[kTel].right() + 100;
    for (int i = 0; i < 3; ++i)
        place(Shp_TelLED[i], QRectF(lampLeft, audio[kTel].top() + i * (lampHeight + 15), 175, lampHeight));
    // Half of the lamps' width of 175, so the round lamps are centred on the same vertical line.
    const double lampCentre = lampLeft + 87.5;
    place(Shp_RndLED[0], emu::centredOn({lampCentre, audio[kDsp].center().y()}, 135, 135));
    place(Shp_RndLED[1], emu::centredOn({lampCentre, audio[kBc].center().y()}, 185, 185));

    // The volume group lies over the keys' row, the seek buttons under "m".
    Shp_VolBkgd->raise();
    // Raised after the circle, which would otherwise cover them: the widget raised last lies on
    // top.
    Cmd_ON->raise();
    for (EmuButton* vol : Cmd_Vol) vol->raise();
    Cmd_m->raise();
    // The 600 twips right of the audio buttons hold the lamps, which begin 100 from the buttons,
    // and the margin after them.
    emu::fixInnerSize(this, audio[kBc].right() + 600, std::max(kInnerHeight, keysBottom + 240));
}

}  // namespace qm
