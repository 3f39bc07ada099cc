/*
 * Runs the K1200 controller window: key presses and timer ticks become frames for the bus, and
 * frames from the radio become text on the display. K1200RadioOn is the shared state;
 * SetRadioPower changes it, also when a display text arrives while it is off. Tmr[0] repeats the
 * status request and the speed, Tmr[1] turns a held key into a long press. Layout is in twips, and
 * layOut must run before the final ResizeTextDependentControls, which reads the panel's geometry
 * and layoutSize_.
 */
#include "emulators/K1200Window.h"

#include "bus/BusRequester.h"
#include "bus/DeviceAddresses.h"
#include "emulators/BusReach.h"
#include "emulators/EmuButton.h"
#include "emulators/EmuLayout.h"
#include "emulators/EmulatorFrames.h"
#include "emulators/K1200Display.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/ProgramState.h"
#include "link/LinkState.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace qm {

namespace {

// Layout lengths in twips.
constexpr double kGap = 105;
constexpr double kButtonWidth = 735;
constexpr double kButtonHeight = 495;
constexpr double kCrossKey = 375;
constexpr double kOptionTop = 120;
constexpr double kOptionHeight = 300;
constexpr double kTextHeight = 285;
constexpr double kSpeedWidth = 495;
constexpr double kPanelLeft = 120;
constexpr double kDisplayLeft = 210;  // inside the panel
constexpr double kDisplayTop = 315;
constexpr double kDisplayHeight = 525;
constexpr double kLabelHeight = 240;

constexpr int kPowerButton = 2;

// The panel's two rows and the cross of the handlebar, by button code.
constexpr std::array<int, 4> kPanelRow1 = {9, 10, 12, 2};
constexpr std::array<int, 4> kPanelRow2 = {8, 11, 14, 13};

struct ButtonCaption {
    int code;
    const char* caption;
};
// Codes 0 and 1 have no row because those buttons stay hidden. Code 3 is blank because Lbl_TPMute
// names it.
constexpr ButtonCaption kCaptions[] = {
    {2, "ON"}, {3, "  "}, {4, "+"},     {5, "_"},    {6, "<"},     {7, ">"},   {8, "*\nCD"},
    {9, "FM"}, {10, "AM"}, {11, "TONE"}, {12, "MAN"}, {13, "MEM"}, {14, "SC\nRP"},
};

// Tab order after the option and the speed box.
constexpr int kTabOrder[] = {9, 10, 12, 2, 8, 11, 14, 13, 3, 6, 4, 5, 7};

const QColor kBacklight(255, 128, 0);

QGroupBox* darkFrame(QWidget* parent, const QString& name) {
    auto* frame = new QGroupBox(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QGroupBox#%1 { background-color: rgb(64, 64, 64); color: white;"
                                        " border: 1px solid rgb(160, 160, 160); margin-top: 0; padding-top: 0; }"
                                        "QGroupBox#%1::title { subcontrol-origin: padding; left: 6px; top: 2px;"
                                        " color: white; }")
                             .arg(name));
    return frame;
}

// Plain text is forced because QLabel would otherwise guess the format and could read a character
// such as < from the bus as markup.
QLabel* plainLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* whiteLabel(QWidget* parent, const QString& name) {
    QLabel* label = plainLabel(parent, name);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent; font-weight: bold;"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* displayField(QWidget* parent, const QString& name, Qt::Alignment alignment, int points) {
    QLabel* field = plainLabel(parent, name);
    field->setAlignment(alignment);
    // Makes SetDisplayBacklight visible: without it the label would not fill itself with its
    // palette's Window colour.
    field->setAutoFillBackground(true);
    QFont font = field->font();
    font.setPointSize(points);
    field->setFont(font);
    return field;
}

QRectF geometryTwips(const QWidget* w) {
    return {double(pixelsToTwipsX(w->x())), double(pixelsToTwipsY(w->y())), double(pixelsToTwipsX(w->width())),
            double(pixelsToTwipsY(w->height()))};
}

}  // namespace

K1200Window::K1200Window(QWidget* owner, BusRequester& link)
    : OneInstanceWindow(owner, emu::kWindowFlags), link_(link) {
    Lbl_Type = plainLabel(this, QStringLiteral("Lbl_Type"));
    for (int i = 0; i < 2; ++i) {
        Opt[i] = new QRadioButton(this);
        Opt[i]->setObjectName(QStringLiteral("Opt(%1)").arg(i));
    }
    lblSpeed = plainLabel(this, QStringLiteral("lblSpeed"));
    txtSpeed = new QLineEdit(QStringLiteral("0"), this);
    txtSpeed->setObjectName(QStringLiteral("txtSpeed"));
    txtSpeed->setMaxLength(3);
    lblKmph = plainLabel(this, QStringLiteral("lblKmph"));
    lblKmph->setText(QStringLiteral("kmph"));

    // The frames are siblings of the buttons, not their parents, so every rectangle in layOut is
    // in window coordinates and the frames have to be lowered behind the rest.
    Frm_ControlPanel = darkFrame(this, QStringLiteral("Frm_ControlPanel"));
    Display = new QLineEdit(this);
    Display->setObjectName(QStringLiteral("Display"));
    Display->setReadOnly(true);
    Display->setAlignment(Qt::AlignCenter);
    Display->setFocusPolicy(Qt::NoFocus);
    QFont displayFont = Display->font();
    displayFont.setBold(true);
    displayFont.setPointSize(14);
    Display->setFont(displayFont);
    DisplayAS = displayField(this, QStringLiteral("DisplayAS"), Qt::AlignRight | Qt::AlignVCenter, 8);
    DisplayMem = displayField(this, QStringLiteral("DisplayMem"), Qt::AlignCenter, 12);
    DisplayTP = displayField(this, QStringLiteral("DisplayTP"), Qt::AlignLeft | Qt::AlignVCenter, 8);

    Frm_Handlebar = darkFrame(this, QStringLiteral("Frm_Handlebar"));
    Lbl_Volume = whiteLabel(this, QStringLiteral("Lbl_Volume"));
    Lbl_Seek = whiteLabel(this, QStringLiteral("Lbl_Seek"));
    Lbl_TPMute = whiteLabel(this, QStringLiteral("Lbl_TPMute"));

    // All 15 buttons are created, so any code from 0 to 14 indexes a real object. i is captured by
    // value because the handlers run after the loop has ended.
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new EmuButton(this);
        b->setObjectName(QStringLiteral("Cmd_Button(%1)").arg(i));
        b->setVisible(i >= 2);
        emu::connectKey(
            b, this, [this, i] { handle(u"Cmd_Button_MouseDown", [&] { Cmd_Button_MouseDown(i); }); },
            [this, i] { handle(u"Cmd_Button_Click", [&] { Cmd_Button_Click(i); }); });
        Cmd_Button[i] = b;
    }

    for (int i = 0; i < 2; ++i) {
        Tmr[i] = new ClassicTimer(this);
        connect(Tmr[i], &ClassicTimer::tick, this, [this, i] { handle(u"Tmr_Timer", [&] { Tmr_Timer(i); }); });
    }
    // Only the periods are set here: SetRadioPower enables Tmr[0], a key press enables Tmr[1].
    Tmr[0]->setInterval(10000);
    Tmr[1]->setInterval(1000);

    // QLineEdit emits returnPressed and then editingFinished for Enter, so the text is validated
    // more than once. The repeats change nothing: 510 halves to exactly 255 and passes as it is.
    connect(txtSpeed, &QLineEdit::returnPressed, this, [this] { handle(u"txtSpeed_KeyDown", [&] { txtSpeed_Enter(); }); });
    connect(txtSpeed, &QLineEdit::editingFinished, this,
            [this] { handle(u"txtSpeed_Validate", [&] { txtSpeed_Validate(); }); });

    ApplyAppFont(this);
    // The display's own sizes stay.
    Display->setFont(displayFont);
    SetDisplayBacklight(false);
    ClearDisplay();

    setTabChain({Opt[0], Opt[1], txtSpeed});
    QWidget* previous = txtSpeed;
    for (const int code : kTabOrder) {
        QWidget::setTabOrder(previous, Cmd_Button[code]);
        previous = Cmd_Button[code];
    }
    Opt[0]->setChecked(true);
    loadLngResource(app::CurrentLanguage);
    layOut();
    // loadLngResource has already sized the text controls, but against a panel that had no place
    // yet, so the sizing is repeated after layOut.
    ResizeTextDependentControls();
    Cmd_Button[kPowerButton]->setFocus();
    // Comes last, so that a frame can reach displayMsg only once the controals exist and are
    // placed.
    setOpen(true);
}

// Covers a window destroyed without unloading(); after unloading() the guard in setOpen makes this
// do nothing.
K1200Window::~K1200Window() { setOpen(false); }

void K1200Window::unloading() { setOpen(false); }

// Ties the two frame registrations to the open state. A repeated call with the same value returns
// at once, so no listener is registered twice. On closing, open_ falls first, so isOpen already
// answers false while the registrations are released.
void K1200Window::setOpen(bool open) {
    if (open_ == open) return;
    open_ = open;
    if (!open) {
        displayTexts_.reset();
        radioStatus_.reset();
        return;
    }
    // The decoder names the K1200 buttons while these take frames.
    FrameSource& frames = link_.frameSource();
    const auto isOpen = [this] { return open_; };
    displayTexts_ = frames.addFrameListener(
        FrameSlot::K1200Emulator,
        {.senders = {dev::kRadio}, .receivers = {dev::kCluster, dev::kLocal}, .commands = {0x23}, .active = isOpen},
        [this](const ReceivedFrame& f) { displayMsg(f.ik); });
    radioStatus_ = frames.addFrameListener(
        FrameSlot::K1200Emulator,
        {.senders = {dev::kRadio}, .receivers = {dev::kGlobal}, .commands = {0x02}, .active = isOpen},
        [this](const ReceivedFrame& f) {
            // Byte 4 is the one after the command, and the size test keeps the read inside a short
            // frame. Only 01 (after a reset) is answered; 30 is not.
            if (f.ik.size() >= 5 && quint8(f.ik.at(4)) == 0x01) IKEDeviceStatusReadyAfterReset();
        });
}

bool K1200Window::send(const QByteArray& frame) { return link_.comSendTxMsg(frame, false); }

quint8 K1200Window::buttonSender() const { return Opt[1]->isChecked() ? dev::kMid : dev::kCluster; }

void K1200Window::displayMsg(const QByteArray& RxMsg) {
    // A text from the radio switches the window on even when ON was not pressed. If the send in
    // there fails, the text is still shown, but without the backlight.
    if (!K1200RadioOn) SetRadioPower(true);
    ClearDisplay();
    const K1200DisplayFields fields = k1200DisplayFields(RxMsg);
    Display->setText(fields.display);
    DisplayAS->setText(fields.as);
    DisplayMem->setText(fields.mem);
    DisplayTP->setText(fields.tp);
}

void K1200Window::IKEDeviceStatusReadyAfterReset() {
    send(emu::statusReady(dev::kCluster, dev::kGlobal, true, app::BusProtocol));
}

// The radio's state follows the first frame of a switch only once it went out: a send that fails (no port) or is
// dropped leaves the radio as it was, so the next ON tries again.
void K1200Window::SetRadioPower(bool on) {
    if (on) {
        if (!send(emu::statusReady(dev::kCluster, dev::kGlobal, true, app::BusProtocol))) return;
        K1200RadioOn = true;
        // Sends the status request and the speed at once, since the timer would wait 10 s first.
        // The results of these sends and of the ignition frame are not checked: the radio already
        // counts as on.
        Tmr_Timer(0);
        Tmr[0]->setEnabled(true);
        SetDisplayBacklight(true);
        send(emu::k1200Ignition(true, app::BusProtocol));
    } else {
        if (!send(emu::k1200Ignition(false, app::BusProtocol))) return;
        ClearDisplay();
        K1200RadioOn = false;
        SetDisplayBacklight(false);
        // The status request and the speed go on.
    }
}

void K1200Window::SetDisplayBacklight(bool on) {
    const QColor background = on ? kBacklight : palette().color(QPalette::Button);
    for (QWidget* field : std::initializer_list<QWidget*>{Display, DisplayAS, DisplayTP, DisplayMem}) {
        QPalette p = field->palette();
        // The line edit paints its background with Base and the labels with Window, so both roles
        // get the colour.
        p.setColor(QPalette::Base, background);
        p.setColor(QPalette::Window, background);
        field->setPalette(p);
    }
}

void K1200Window::ClearDisplay() {
    Display->clear();
    DisplayAS->clear();
    DisplayMem->clear();
    DisplayTP->clear();
}

// Power toggles on the press alone and does not touch the long-press timer. Any other key sends
// its press and then starts Tmr[1], with heldButton_ telling the timer which code to send.
void K1200Window::Cmd_Button_MouseDown(int index) {
    if (index == kPowerButton) {
        SetRadioPower(!K1200RadioOn);
        return;
    }
    send(emu::k1200Button(buttonSender(), index, KeyPhase::Press, app::BusProtocol));
    heldButton_ = index;
    Tmr[1]->setEnabled(false);  // a new press starts its own second
    Tmr[1]->setEnabled(true);
}

// The release goes out whether or not the long press did: FM (9) sends 09 and 49 when tapped, 09,
// 29 and 49 when held for over a second. Stopping the timer keeps a tap from turning into a long
// press.
void K1200Window::Cmd_Button_Click(int index) {
    if (index == kPowerButton) return;
    send(emu::k1200Button(buttonSender(), index, KeyPhase::Release, app::BusProtocol));
    Tmr[1]->setEnabled(false);
}

void K1200Window::Tmr_Timer(int index) {
    if (index == 1) {
        // Stopped first, so that one hold gives one long press and not one each second.
        Tmr[1]->setEnabled(false);
        send(emu::k1200Button(dev::kCluster, heldButton_, KeyPhase::Long, app::BusProtocol));
        return;
    }
    // With no bus in reach this round is dropped; the timer is left as it is, so its next tick
    // tries again.
    if (!emu::busReachable(link_)) return;
    send(emu::statusRequest(dev::kCluster, dev::kRadio, app::BusProtocol));
    // Halves go to even: 101 gives 50.5 and is sent as 50, 103 gives 51.5 and is sent as 52.
    send(emu::k1200Speed(k1200TickSpeed(txtSpeed->text()), app::BusProtocol));
}

// A text of 600 becomes 510, which is sent as 255. The text is set only when it differs, because
// setText also moves the cursor and clears the selection.
void K1200Window::txtSpeed_Validate() {
    const QString validated = k1200ValidatedSpeed(txtSpeed->text());
    if (validated != txtSpeed->text()) txtSpeed->setText(validated);
}

void K1200Window::txtSpeed_Enter() {
    txtSpeed_Validate();
    SendSpeedMsg();
}

// Validates by itself, so that the box and the frame agree for any caller. Rounding comes before
// halving here: 2.9 becomes 3, then 1.5, and is sent as 2, where the tick would send 1.
void K1200Window::SendSpeedMsg() {
    txtSpeed_Validate();
    send(emu::k1200Speed(k1200EnterSpeed(txtSpeed->text()), app::BusProtocol));
}

// The key captions are the same in each language, but the translated labels change their width,
// hence the resize after the texts are set.
void K1200Window::loadLngResource(const QString& Lng) {
    Lbl_Type->setText(LoadResString(Lng, 1730) + QLatin1Char(':'));
    Opt[0]->setText(LoadResString(Lng, 1731).trimmed());
    Opt[1]->setText(LoadResString(Lng, 1731, 2).trimmed());
    lblSpeed->setText(LoadResString(Lng, 1732).trimmed() + QLatin1Char(':'));
    Frm_ControlPanel->setTitle(LoadResString(Lng, 1733).trimmed());
    Frm_Handlebar->setTitle(LoadResString(Lng, 1734).trimmed());
    for (const ButtonCaption& c : kCaptions) Cmd_Button[c.code]->setText(QString::fromLatin1(c.caption));
    Lbl_Volume->setText(QStringLiteral("VOLUME"));
    Lbl_Seek->setText(QStringLiteral("S\nE\nE\nK"));
    Lbl_TPMute->setText(QStringLiteral("TP\nMUTE"));
    ResizeTextDependentControls();
    PadToolTips(this);
}

// Works from the top down, each rectangle derived from earlier ones, so moving one part shifts
// those below it. With these constants the panel spans 1215 to 3465 from top to bottom, and
// layoutSize_ comes to 3930 by 5625.
void K1200Window::layOut() {
    using emu::place;
    const double optionsBottom = kOptionTop + 2 * kOptionHeight;
    const double speedTop = optionsBottom + kGap;
    const double panelTop = speedTop + kTextHeight + kGap;

    // 315 is three gaps of 105, so the display is exactly as wide as the four buttons under it: 4
    // * 735 + 315 = 3255.
    const QRectF display(kPanelLeft + kDisplayLeft, panelTop + kDisplayTop, 4 * kButtonWidth + 315, kDisplayHeight);
    place(Display, display);
    const QRectF as(display.left() + 50, display.top() + 50, 400, display.height() - 100);
    place(DisplayAS, as);
    place(DisplayMem, QRectF(as.right(), display.bottom() - 100 - 300, 300, 300));
    place(DisplayTP, QRectF(display.right() - 50 - 400, as.top(), 400, as.height()));

    // The panel's buttons: two rows of four under the display.
    const auto column = [&](int i) { return display.left() + i * (kButtonWidth + kGap); };
    const double row1 = display.bottom() + kGap;
    const double row2 = row1 + kButtonHeight + kGap;
    for (int i = 0; i < 4; ++i) {
        place(Cmd_Button[kPanelRow1[i]], QRectF(column(i), row1, kButtonWidth, kButtonHeight));
        place(Cmd_Button[kPanelRow2[i]], QRectF(column(i), row2, kButtonWidth, kButtonHeight));
    }
    // Gives 2850 + 735 + 210 - 105 = 3690, which leaves 210 to the left of the buttons and 225 to
    // their right.
    const double panelWidth = column(3) + kButtonWidth + (display.left() - kPanelLeft) - kGap;
    const double panelHeight = row2 + kButtonHeight + 210 - panelTop;
    const QRectF panel(kPanelLeft, panelTop, panelWidth, panelHeight);
    place(Frm_ControlPanel, panel);

    // The handlebar: the cross under "VOLUME" on the line of MAN, the TP key between FM and AM.
    const double barTop = panel.bottom() + kGap;
    const double crossCentre = column(2) + kButtonWidth / 2;
    const QRectF volume = emu::centredOn({crossCentre, barTop + 525 + kLabelHeight / 2}, 1000, kLabelHeight);
    place(Lbl_Volume, volume);
    const QRectF up(crossCentre - kCrossKey / 2, volume.bottom() + kGap, kCrossKey, kCrossKey);
    const QRectF down = up.translated(0, kCrossKey);
    // The up and down keys touch at this height (4815), and the left and right keys are centred on
    // it to form the cross.
    const double pairCentre = (up.top() + down.bottom()) / 2;
    const QRectF left(up.left() - kCrossKey, pairCentre - kCrossKey / 2, kCrossKey, kCrossKey);
    const QRectF right(up.right(), left.top(), kCrossKey, kCrossKey);
    place(Cmd_Button[4], up);
    place(Cmd_Button[5], down);
    place(Cmd_Button[6], left);
    place(Cmd_Button[7], right);
    place(Lbl_Seek, QRectF(right.right() + kGap, left.center().y() - 500, 300, 1000));
    const double tpCentre = column(0) + kButtonWidth + kGap / 2;
    const double tpWidth = 0.65 * kButtonWidth;
    const QRectF tp(tpCentre - tpWidth / 2, up.top(), tpWidth, down.bottom() - up.top());
    place(Cmd_Button[3], tp);
    place(Lbl_TPMute, QRectF(tpCentre - 400, volume.bottom() - 2 * kLabelHeight, 800, 2 * kLabelHeight));
    const QRectF bar(panel.left(), barTop, panel.width(), down.bottom() + 315 - barTop);
    place(Frm_Handlebar, bar);

    // The frames lie behind their buttons and labels.
    Frm_ControlPanel->lower();
    Frm_Handlebar->lower();
    // The text sits between the small fields over the display's ends.
    Display->setTextMargins(DisplayMem->geometry().right() - Display->x(), 0,
                            Display->geometry().right() - DisplayTP->x(), 0);
    layoutSize_ = QSizeF(bar.right() + 120, bar.bottom() + 120);
}

// Fits the top rows to the current captions and sets the window's size. It can be repeated freely,
// because it starts each time from the constants, the panel and fresh size hints, not from its own
// last result.
void K1200Window::ResizeTextDependentControls() {
    using emu::place;
    const QRectF panel = geometryTwips(Frm_ControlPanel);
    const double typeLeft = kPanelLeft + kGap;
    Lbl_Type->adjustSize();
    const QRectF type(typeLeft, kOptionTop, pixelsToTwipsX(Lbl_Type->width()), kOptionHeight);
    place(Lbl_Type, type);
    const double optionsLeft = type.right() + kGap;
    // Starts from the room up to about the panel's right edge, at least 600, and grows to the
    // wider of the two captions, so both options get one width.
    double optionsWidth = std::max(panel.width() - optionsLeft + kGap, 600.0);
    for (const QRadioButton* option : Opt)
        optionsWidth = std::max(optionsWidth, double(pixelsToTwipsX(option->sizeHint().width())));
    place(Opt[0], QRectF(optionsLeft, kOptionTop, optionsWidth, kOptionHeight));
    place(Opt[1], QRectF(optionsLeft, kOptionTop + kOptionHeight, optionsWidth, kOptionHeight));
    const double speedTop = kOptionTop + 2 * kOptionHeight + kGap;
    lblSpeed->adjustSize();
    place(lblSpeed, QRectF(typeLeft, speedTop + 60, pixelsToTwipsX(lblSpeed->width()), kLabelHeight));
    const QRectF speed(optionsLeft, speedTop, kSpeedWidth, kTextHeight);
    place(txtSpeed, speed);
    lblKmph->adjustSize();
    place(lblKmph, QRectF(speed.right() + 52.5, speedTop + 60, pixelsToTwipsX(lblKmph->width()), kLabelHeight));
    // Wide enough for the options' captions in any language.
    emu::fixInnerSize(this, std::max(layoutSize_.width(), optionsLeft + optionsWidth + 120), layoutSize_.height());
}

}  // namespace qm
