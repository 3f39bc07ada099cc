/*
 * Builds and runs the monitor window: its controls are created once, and a bezel table then places
 * and shows those that the chosen model has. Form_Load creates the controls, applies the first
 * model, and only then lets bus frames in. A key takes two paths: the mouse handlers send its
 * frames, while Cmd_Button_Click changes what the emulated screen shows. Outgoing frames pass
 * through send, which drops them while BMBTListenOnly is set. DisplayMode, MonitorOn, LcdOn and
 * SelectedMenuItem are state that the key, menu, timer and receive handlers share.
 */
#include "emulators/obm/BmbtWindow.h"

#include "emulators/BusReach.h"
#include "emulators/EmuButton.h"
#include "emulators/ShapeWidget.h"
#include "emulators/obm/BezelFrame.h"
#include "emulators/obm/BmbtFrames.h"
#include "emulators/obm/EmulatorLanguage.h"
#include "emulators/obm/KeyCaptions.h"
#include "emulators/obm/KnobOrder.h"

#include "bus/BusRequester.h"
#include "frame/core/ClassicTimer.h"
#include "frame/core/Language.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"
#include "frame/widgets/WindowQueries.h"
#include "link/LinkState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTime>

// Q_INIT_RESOURCE must not be used inside a namespace, so this function stands outside qm.
static void initBezelResources() { Q_INIT_RESOURCE(bezels); }

namespace qm {

using namespace obm;

namespace {

constexpr QRgb kWindowLedOff = 0xE0E0E0;
constexpr QRgb kOnLedLit = 0xFF8000;
const QString kDrawErrorTitle = QStringLiteral("Cannot draw monitor");

// The position in this list is the model number, so the order must match the paths in
// tablePathSlot.
const char* const kModelNames[BmbtWindow::kModelCount] = {"16:9 E38,E39,X5", "16:9 E46", "16:9 X3/Z4",
                                                           "4:3 LHD E38,E39,X5", "4:3 LHD E46"};

// The paths are one static array for the whole program, so a path set through setBezelTablePath
// holds for later windows too. The model must already be in range; bezelTablePath and
// setBezelTablePath see to that.
QString& tablePathSlot(int model) {
    static QString paths[BmbtWindow::kModelCount] = {
        QStringLiteral(":/obm/bezels/16x9_e38e39x5.json"), QStringLiteral(":/obm/bezels/16x9_e46.json"),
        QStringLiteral(":/obm/bezels/16x9_x3z4.json"), QStringLiteral(":/obm/bezels/4x3_e38e39x5_lhd.json"),
        QStringLiteral(":/obm/bezels/4x3_e46_lhd.json")};
    return paths[model];
}

void setWidgetFont(QWidget* w, const QString& family, int points, std::optional<bool> bold = std::nullopt) {
    QFont f = w->font();
    if (!family.isEmpty()) f.setFamily(family);
    f.setPointSize(points);
    if (bold) f.setBold(*bold);
    w->setFont(f);
}

// The radio keys: from the main menu they show the radio display.
bool isRadioKey(int code) {
    switch (code) {
    case 0x00: case 0x10: case 0x11: case 0x01: case 0x12: case 0x02: case 0x13: case 0x03: case 0x21: case 0x23:
    case 0x31:
        return true;
    default:
        return false;
    }
}

// The keys the emulator does not play.
bool isNotImplementedKey(int code) {
    return code == 0x04 || code == 0x08 || code == key::Select || code == 0x20 || code == key::Info;
}

}  // namespace

// ---- LcdText ----

LcdText::LcdText(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    setWordWrap(false);
    setVisible(false);
}

void LcdText::setBoxText(const QString& text) {
    text_ = text;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setText(shown);
}

void LcdText::setColours(const QColor& back, const QColor& fore) {
    QPalette p = palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, fore);
    setPalette(p);
}

void LcdText::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

// ---- The window ----

QString BmbtWindow::bezelTablePath(int model) { return tablePathSlot(model < 0 || model >= kModelCount ? 0 : model); }

void BmbtWindow::setBezelTablePath(int model, const QString& path) {
    if (model >= 0 && model < kModelCount) tablePathSlot(model) = path;
}

BmbtWindow::BmbtWindow(QWidget* owner, BusRequester& link)
    : OneInstanceWindow(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      link_(link) {
    // The default tables live in the resources, and Form_Load already reads the first one.
    initBezelResources();
    Form_Load();
}

// Creates the controls that the bezels share; applyBezel gives them their places later. LCD_Bkgnd
// has to come before the texts, since newLcdText makes it their parent.
void BmbtWindow::createControls() {
    Label1 = new QLabel(this);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setGeometry(10, 14, 110, 20);
    Cbo_Type = new QComboBox(this);
    Cbo_Type->setGeometry(120, 10, 170, 24);
    Chk_ListenOnly = new QCheckBox(QStringLiteral("Listen Only"), this);
    Chk_ListenOnly->setGeometry(310, 12, 150, 20);
    // Ticked before toggled is connected further down, so this does not run Chk_ListenOnly_Click;
    // Form_Load sets BMBTListenOnly itself.
    Chk_ListenOnly->setChecked(true);

    BMBTframe = new ShapeWidget(ShapeWidget::Shape::RoundedRectangle, this);
    BMBTframe->setFillColor(QColor::fromRgb(kFrameColour));
    for (int i = 0; i < kMaxRects; ++i) {
        // Only Rect(0) exists from the start; builders add the others.
        if (i > 0) break;
        auto* r = new ShapeWidget(ShapeWidget::Shape::Rectangle, this);
        r->hide();
        Rect.append(r);
    }
    Line1 = new LineWidget(this);
    Line1->hide();
    Label2 = new QLabel(this);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setAlignment(Qt::AlignCenter);
    setWidgetFont(Label2, {}, 8, true);
    Label2->hide();
    VolControl = new ShapeWidget(ShapeWidget::Shape::Circle, this);
    BMBT_Knob = new ShapeWidget(ShapeWidget::Shape::Circle, this);
    OnLED = new ShapeWidget(ShapeWidget::Shape::Rectangle, this);
    OnLED->setBorderColor(Qt::black);
    for (ShapeWidget*& led : Shp_LED) {
        led = new ShapeWidget(ShapeWidget::Shape::Rectangle, this);
        led->setBorderColor(Qt::black);
        led->setFillColor(QColor::fromRgb(kWindowLedOff));
        led->hide();
    }

    LCD_Bkgnd = new ShapeWidget(ShapeWidget::Shape::Rectangle, this);
    // While this attribute is set, Qt withholds mouse events from a widget and its children, so
    // the menu and field texts on the LCD would get no clicks.
    LCD_Bkgnd->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    for (LcdText*& s : StatusField) s = newLcdText();
    for (LcdText*& f : Field) {
        f = newLcdText();
        const int index = int(&f - Field.data());
        connect(f, &LcdText::clicked, this, [this, index] { Field_Click(index); });
    }
    MenuLabel.append(newLcdText());
    connect(MenuLabel[0], &LcdText::clicked, this, [this] { MenuLabel_Click(0); });
    MenuButton = new QPushButton(LCD_Bkgnd);
    MenuButton->hide();
    connect(MenuButton, &QPushButton::clicked, this, [this] { MenuLabel_Click(SelectedMenuItem); });
    Cbo_EmulatorLng = new QComboBox(LCD_Bkgnd);
    Cbo_EmulatorLng->setFixedWidth(97);
    Cbo_EmulatorLng->hide();
    // This signal also fires when code fills the list or sets an entry, which is what
    // fillingLanguages_ guards against.
    connect(Cbo_EmulatorLng, &QComboBox::currentIndexChanged, this, [this] { Cbo_EmulatorLng_Click(); });

    // The index of a button is its key code, so the handlers can pass it straight to keyFrame.
    for (int code = 0; code < kButtonCount; ++code) {
        auto* b = new EmuButton(this);
        b->hide();
        Cmd_Button[code] = b;
        connect(b, &EmuButton::mouseDown, this, [this, code](Qt::MouseButton m) { Cmd_Button_MouseDown(code, m); });
        connect(b, &EmuButton::mouseUp, this, [this, code](Qt::MouseButton m) { Cmd_Button_MouseUp(code, m); });
        connect(b, &EmuButton::activated, this, [this, code](bool byMouse) {
            // With the mouse, Cmd_Button_MouseUp sends the release; an activation without it has
            // to send the release here.
            if (!byMouse) handler(u"Cmd_Button_Click", [&] { send(keyFrame(quint8(code), KeyPhase::Release)); });
            Cmd_Button_Click(code);
        });
    }
    for (int i = 0; i < 2; ++i) {
        Cmd_Vol[i] = new EmuButton(this);
        Cmd_BM[i] = new EmuButton(this);
        Cmd_Vol[i]->setText(i == 0 ? QStringLiteral("<") : QStringLiteral(">"));
        Cmd_BM[i]->setText(Cmd_Vol[i]->text());
        connect(Cmd_Vol[i], &EmuButton::activated, this, [this, i] { Cmd_Vol_Click(i); });
        connect(Cmd_BM[i], &EmuButton::activated, this, [this, i] { Cmd_BM_Click(i); });
    }

    for (ClassicTimer*& t : Tmr) {
        t = new ClassicTimer(this);
        const int index = int(&t - Tmr.data());
        connect(t, &ClassicTimer::tick, this, [this, index] { Tmr_Timer(index); });
    }
    // The activated signal reports only the user's choice, so setCurrentIndex in Form_Load does
    // not trigger it and the handler is called there by hand.
    connect(Cbo_Type, &QComboBox::activated, this, [this] { Cbo_Type_Click(); });
    connect(Chk_ListenOnly, &QCheckBox::toggled, this, [this] { Chk_ListenOnly_Click(); });
}

LcdText* BmbtWindow::newLcdText() {
    auto* t = new LcdText(LCD_Bkgnd);
    t->setColours(QColor::fromRgb(lcd::kStatusLineColour), Qt::white);
    setWidgetFont(t, {}, 12, true);
    return t;
}

// Order matters here: controls, then their state and intervals, then the first bezel, and the bus
// last. Since formOpen_ becomes true on the last line, no frame reaches a half-built window.
void BmbtWindow::Form_Load() {
    chain(u"Form_Load", [&] {
        // 1. Font (the bounds and the language texts follow in the one-instance load); the LCD's colour.
        ApplyAppFont(this);
        setColours();
        createControls();
        // 2.
        NavPositionLines = QStringList(6);
        // Room for cluster fields 0 to 32, the range up to kLastClusterField, so the receiving
        // side can index by field number.
        IkeTextFields = QStringList(33);
        BMBTListenOnly = true;
        // 3.
        for (const char* name : kModelNames) Cbo_Type->addItem(QString::fromLatin1(name));
        // 4.
        SetOnLED(false);
        // 5.
        Tmr[0]->setInterval(10000);
        // Tmr[0] asks the radio for its status, Tmr[1] measures a long press, Tmr[2] drives the PC
        // clock and Tmr[3] flashes the LEDs.
        Tmr[1]->setInterval(1000);
        Tmr[2]->setInterval(1000);
        Tmr[3]->setInterval(500);
        // 6.
        StatusField[0]->setColours(QColor::fromRgb(lcd::kStatusLineColour), Qt::white);
        for (int i = 1; i < 9; ++i) {
            StatusField[i]->hide();
            StatusField[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        // 7., 8.
        for (EmuButton* b : Cmd_Button) setWidgetFont(b, {}, 8, true);
        for (int i = 0; i < 2; ++i) {
            Cmd_Vol[i]->setFont(Cmd_Button[0]->font());
            Cmd_BM[i]->setFont(Cmd_Button[0]->font());
            Cmd_Vol[i]->hide();
            Cmd_BM[i]->hide();
        }
        // 9.
        for (ShapeWidget* led : Shp_LED) led->hide();
    });
    // 10. From here on a failing step is passed over.
    for (int i = 1; i < 9; ++i) {
        Field[i]->hide();
        Field[i]->setColours(QColor::fromRgb(lcd::kStatusLineColour), Qt::white);
        Field[i]->setAlignment(Qt::AlignCenter);
        setWidgetFont(Field[i], {}, 10, true);
        Field[i]->setBoxText(QStringLiteral("T%1abcdefghifklmnop").arg(i));
    }
    // 11. The first model: bezel, main menu, PC clock.
    Cbo_Type->setCurrentIndex(0);
    Cbo_Type_Click();
    // 12.-15. Listening at first: the announcement waits until the user lets the monitor talk.
    announce();
    // Runs even while listening; send drops the requests until the user joins the bus.
    Tmr[0]->setEnabled(true);
    listenToTheBus();
    formOpen_ = true;
}

void BmbtWindow::unloading() {
    // The flag goes down first, so that a frame arriving during the teardown is refused.
    formOpen_ = false;
    registrations_.clear();
    for (ClassicTimer* t : Tmr) t->setEnabled(false);
}

void BmbtWindow::loadLngResource(const QString& languageCode) {
    Label1->setText(LoadResString(languageCode, 1735, 1) + QLatin1Char(':'));
    PadToolTips(this);
}

void BmbtWindow::send(const MonitorFrame& frame) {
    // A listening monitor never talks: on a car with a monitor of its own it would be a second one on the bus.
    if (BMBTListenOnly) return;
    link_.comSendTxMsg(buildFrame(frame, app::BusProtocol));
}

// Announces the monitor as freshly reset and then asks for the radio's status. The window can do
// without both frames: a QmError on the way is dropped, and if the first frame fails the second is
// not sent.
void BmbtWindow::announce() {
    if (BMBTListenOnly || !emu::busReachable(link_)) return;
    try {
        BMBTDeviceStatusReady(dev::kGlobal, true);
        BMBTDevice_Status_Request(dev::kRadio);
    } catch (const QmError&) {
    }
}

// ---- Messages ----

void BmbtWindow::BMBTDevice_Status_Request(quint8 DeviceToInterrogate) { send(statusRequest(DeviceToInterrogate)); }

void BmbtWindow::BMBTDeviceStatusReady(quint8 Requester, bool AfterReset) { send(statusReady(Requester, AfterReset)); }

void BmbtWindow::BMBTTape_Status_NoTape(quint8 Requester) { send(tapeStatusNoTape(Requester)); }

void BmbtWindow::Monitor_on() { send(monitorCommand(true)); }

void BmbtWindow::Monitor_off() {
    if (DisplayMode != ModeOff) send(monitorCommand(false));
}

// ---- Keys ----

void BmbtWindow::Cmd_Button_MouseDown(int Index, Qt::MouseButton button) {
    handler(u"Cmd_Button_MouseDown", [&] {
        // The power toggles on the press; Cmd_Button_Click has no branch for this key.
        if (Index == key::On) SetMonitorPower(!MonitorOn);
        // Remembered per mouse button, so that Cmd_Button_MouseUp can match the release to the key
        // it was pressed on.
        heldKeys_[button] = Index;
        send(keyFrame(quint8(Index), KeyPhase::Press));
        // With the display off, a key also asks for the monitor to be switched on. Clock and Up
        // are excepted; Cmd_Button_Click shows the clock while the LCD is still off.
        if (DisplayMode == ModeOff && Index != key::Clock && Index != key::Up) Monitor_on();
        // The tag tells Tmr_Timer which key to report. Stopping and starting the timer gives this
        // key its full second, even if the timer was running for another one.
        Tmr[1]->setProperty("tag", QString::number(Index));
        Tmr[1]->setEnabled(false);
        Tmr[1]->setEnabled(true);
    });
}

void BmbtWindow::Cmd_Button_MouseUp(int Index, Qt::MouseButton button) {
    handler(u"Cmd_Button_Click", [&] {
        const auto held = heldKeys_.find(button);
        // A release counts only for the key this mouse button went down on, and erasing the entry
        // makes a second mouse-up send nothing. Stopping the timer means that a key let go within
        // its second gives no long press.
        if (held == heldKeys_.end() || held->second != Index) return;
        heldKeys_.erase(held);
        send(keyFrame(quint8(Index), KeyPhase::Release));
        Tmr[1]->setEnabled(false);
    });
}

// Decides how the screen reacts; the key's own frames are sent elsewhere, even for keys that end
// in the not-implemented message here.
void BmbtWindow::Cmd_Button_Click(int Index) {
    handler(u"Cmd_Button_Click", [&] {
        if (isRadioKey(Index)) {
            if (MonitorOn) UpdateScreen(key::RadioBm);
        } else if (isNotImplementedKey(Index)) {
            ShowNotImplementedMessage(Cmd_Button[Index]->text().trimmed());
        } else if (Index == key::Bm) {
            MenuLabel_Click(SelectedMenuItem);
        } else if (Index == key::Clock) {
            if (!LcdOn) {
                DisplayMode = ModeClock;
                DrawStatusLineBackground(0, ModeClock);
                DisplayPCDateTime();
            }
        } else if (Index == key::RadioBm) {
            // The same key switches back and forth between the radio display and the main menu.
            if (MonitorOn) UpdateScreen(DisplayMode == ModeRadio ? key::Menu : key::RadioBm);
        } else if (Index == key::Menu) {
            UpdateScreen(key::Menu);
        }
        Tmr[1]->setEnabled(false);
    });
}

void BmbtWindow::SetMonitorPower(bool on) {
    MonitorOn = on;
    if (on) {
        UpdateScreen(key::RadioBm);
        // Asks the radio at once instead of at the next tick; restarting the timer puts the
        // following request a full 10 seconds later.
        Tmr_Timer(0);
        Tmr[0]->setEnabled(false);
        Tmr[0]->setEnabled(true);
    } else {
        UpdateScreen(key::Menu);
    }
    SetOnLED(MonitorOn);
}

void BmbtWindow::SetOnLED(bool LED_On_State) {
    OnLED->setFillColor(QColor::fromRgb(LED_On_State ? kOnLedLit : kWindowLedOff));
}

void BmbtWindow::Cmd_BM_Click(int Index) {
    handler(u"Cmd_BM_Click", [&] {
        if (DisplayMode == ModeNotImplemented) return;
        send(knobFrame(Index));
        QStringList captions;
        for (const LcdText* label : MenuLabel) captions.append(label->boxText());
        // nextKnobLabel works from the captions. Its answer is checked again below, because the
        // cursor must not go to a missing or blank label.
        SelectedMenuItem = qint16(nextKnobLabel(captions, SelectedMenuItem, Index == 1));
        if (SelectedMenuItem < MenuLabel.size() && !MenuLabel[SelectedMenuItem]->boxText().trimmed().isEmpty())
            PositionMenuCursor(SelectedMenuItem);
    });
}

void BmbtWindow::Cmd_Vol_Click(int Index) {
    handler(u"Cmd_Vol_Click", [&] { send(volumeFrame(Index)); });
}

void BmbtWindow::Field_Click(int Index) {
    handler(u"Field_Click", [&] {
        if (Index >= 0 && Index < int(Field.size()) && !Field[Index]->boxText().isEmpty() && Index <= 11 &&
            Index < MenuLabel.size() && Index < MenuBar.size())
            PositionMenuCursor(Index);
    });
}

// Common end of several paths: a click on a label or MenuButton, the BM key and a choice from the
// bus. A missing or empty label does nothing. Outside the main menu and the not-implemented
// screen, the choice only moves the marker and SelectedMenuItem.
void BmbtWindow::MenuLabel_Click(int Index) {
    handler(u"MenuLabel_Click", [&] {
        if (Index < 0 || Index >= MenuLabel.size()) return;
        const QString caption = MenuLabel[Index]->boxText();
        if (caption.isEmpty()) return;
        SelectedMenuItem = qint16(Index);
        // Style 0 marks the item with a real button laid over its label; other styles move the
        // menu cursor.
        if (MenuStyle == 0) {
            MenuButton->setGeometry(MenuLabel[Index]->geometry());
            MenuButton->setText(caption.trimmed());
            AlignButtonText(MenuButton, MenuLabel[Index]->alignment().testFlag(Qt::AlignRight) ? 1 : 0);
            MenuButton->show();
            MenuButton->raise();
        } else {
            PositionMenuCursor(Index);
        }
        if (DisplayMode == ModeMainMenu) {
            if (Index == kMainMenuNavPosition) ShowNavPosition(caption);
            else if (Index == kMainMenuSettings) ShowSettingsScreen(caption);
            else if (Index == kMainMenuMonitorOff) Monitor_off();
            else ShowNotImplementedMessage(caption);
        } else if (DisplayMode == ModeNotImplemented) {
            UpdateScreen(key::Menu);
        }
    });
}

void BmbtWindow::Cbo_EmulatorLng_Click() {
    if (fillingLanguages_) return;
    handler(u"Cbo_EmulatorLng_Click", [&] {
        const QString file = Cbo_EmulatorLng->currentData().toString();
        if (!file.isEmpty()) SaveSetting(kEmulatorLngSetting, emulatorLngSettingFor(file));
        UpdateSettingsScreen();
    });
}

void BmbtWindow::Chk_ListenOnly_Click() {
    const bool wasListening = BMBTListenOnly;
    // The flag is updated before announce is called, because announce and send both do nothing
    // while it is set. Going back to listening sends nothing.
    BMBTListenOnly = Chk_ListenOnly->isChecked();
    // Joining the bus: the monitor announces itself as it does at open.
    if (wasListening && !BMBTListenOnly) announce();
}

void BmbtWindow::Tmr_Timer(int Index) {
    handler(u"Tmr_Timer", [&] {
        switch (Index) {
        case 0:
            if (emu::busReachable(link_)) BMBTDevice_Status_Request(dev::kRadio);
            break;
        case 1: {
            // If the timer has been stopped by the time the tick is handled, the key was let go
            // and no long press is sent. Otherwise the timer stops itself, so holding a key gives
            // one long press.
            if (!Tmr[1]->enabled()) break;
            Tmr[1]->setEnabled(false);
            bool ok = false;
            const int code = Tmr[1]->property("tag").toString().toInt(&ok);
            if (ok && code >= 0 && code < kButtonCount) send(keyFrame(quint8(code), KeyPhase::Long));
            break;
        }
        case 2:
            DisplayPCDateTime();
            // The next tick falls on the full minute: at second 45 the wait is 15,000 ms, at
            // second 0 it is 60,000 ms. Since seconds end at 59, the wait cannot drop below 1,000
            // ms.
            Tmr[2]->setInterval((60 - QTime::currentTime().second()) * 1000);
            break;
        case 3: ledFlashStep(); break;
        default: break;
        }
    });
}

void BmbtWindow::DisplayPCDateTime() {
    if (DisplayMode == ModeOff) return;
    StatusField[2]->setBoxText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    StatusField[3]->setBoxText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    for (int i : {2, 3}) {
        StatusField[i]->raise();
        StatusField[i]->show();
    }
}

// ---- Bezel ----

void BmbtWindow::Cbo_Type_Click() {
    runHandler(this, u"Cbo_Type_Click", kDrawErrorTitle, [&] {
        runBuilder(Cbo_Type->currentIndex());
        UpdateScreen(key::Menu);
        DisplayPCDateTime();
        // One second to the first tick, which then sets the wait to the full minute. This also
        // restarts a clock that a cluster time had stopped.
        Tmr[2]->setInterval(1000);
        Tmr[2]->setEnabled(true);
    });
}

void BmbtWindow::runBuilder(int model) {
    // Covers -1 as well, the index of a combo box without a selection.
    if (model < 1 || model >= kModelCount) model = 0;
    applyBezel(loadBezelTable(bezelTablePath(model)));
}

// Hides the controls instead of deleting them, so that the next bezel can use them again; only the
// added rectangles are destroyed.
void BmbtWindow::ClearAllFormControls() {
    UnloadRect();
    // A symbol font of the last bezel goes with its captions.
    for (EmuButton* b : Cmd_Button) {
        setWidgetFont(b, font().family(), 8);
        b->hide();
    }
    for (int i = 0; i < 2; ++i) {
        Cmd_Vol[i]->hide();
        Cmd_BM[i]->hide();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{MenuButton, Line1, VolControl, BMBT_Knob, OnLED, LCD_Bkgnd,
                                                      Label2})
        w->hide();
    for (ShapeWidget* led : Shp_LED) led->hide();
}

// Deleting a widget also takes it out of the window. Rect[0] stays, so the list is never empty and
// its first element can be used without a check.
void BmbtWindow::UnloadRect() {
    while (Rect.size() > 1) delete Rect.takeLast();
    Rect[0]->hide();
}

void BmbtWindow::SetBMBTsize(int GapLeft, int GapRight, int GapTop, int GapBottom) {
    const FramePlacement p = frameForGaps({GapLeft, GapRight, GapTop, GapBottom});
    LCD_Bkgnd->setGeometry(lcd::placed(p.lcd));
    LCD_Bkgnd->setFillColor(LcdBackColour);
    LCD_Bkgnd->show();
    BMBTframe->setFillColor(QColor::fromRgb(kFrameColour));
    BMBTframe->setGeometry(lcd::placed(p.frame));
    BMBTframe->show();
    SetWindowSizeToFitBMBTframe();
}

void BmbtWindow::SetWindowSizeToFitBMBTframe() {
    const QSizeF inner = innerSizeForFrame(QRectF(BMBTframe->geometry()));
    setFixedSize(int(std::lround(inner.width())), int(std::lround(inner.height())));
}

void BmbtWindow::Set_Button_text() {
    for (const KeyCaption& k : kKeyCaptions) Cmd_Button[k.code]->setText(QString::fromUtf16(k.caption));
}

// Runs after the plain captions are set, so a key whose symbol font is not installed keeps its
// readable text.
void BmbtWindow::SetSpecialButtonCaptions() {
    for (const SymbolCaption& s : kSymbolCaptions) {
        const QString family = QString::fromUtf16(s.font);
        if (!FontInstalled(family)) continue;
        Cmd_Button[s.code]->setText(QString::fromUtf16(s.characters));
        setWidgetFont(Cmd_Button[s.code], family, s.pointSize);
    }
}

void BmbtWindow::AlignButtonText(QPushButton* cmdButton, int Alignment) {
    cmdButton->setText(alignedCaption(cmdButton->text(), cmdButton->width(), QFontMetricsF(cmdButton->font()),
                                      Alignment));
}

// Lays out one bezel on cleared controls. Captions come in three layers, each over the one before:
// the standard texts, the table's own, then the symbols. Stacking is built up in the same way:
// frame at the bottom, items in table order, the LCD over them and the buttons on top.
void BmbtWindow::applyBezel(const BezelTable& table) {
    ClearAllFormControls();
    if (table.gaps) {
        SetBMBTsize(table.gaps->left, table.gaps->right, table.gaps->top, table.gaps->bottom);
    } else {
        BMBTframe->setFillColor(table.frameFill);
        BMBTframe->setGeometry(toPixels(table.frame, table.twips));
        BMBTframe->show();
        LCD_Bkgnd->setGeometry(toPixels(table.lcd, table.twips));
        LCD_Bkgnd->setFillColor(LcdOn ? LcdBackColour : QColor::fromRgb(lcd::kOffColour));
        LCD_Bkgnd->show();
    }
    // SetBMBTsize has just painted the frame in the standard colour, so the table's colour has to
    // follow it.
    if (table.gaps) BMBTframe->setFillColor(table.frameFill);
    Set_Button_text();
    BMBTframe->lower();
    QList<QWidget*> buttons;
    for (const BezelItem& item : table.items) {
        const QRect r = toPixels(item.rect, table.twips);
        QWidget* w = nullptr;
        switch (item.control) {
        case BezelControl::Button: w = Cmd_Button[item.index]; buttons.append(w); break;
        case BezelControl::Volume: w = Cmd_Vol[item.index]; buttons.append(w); break;
        case BezelControl::KnobTurn: w = Cmd_BM[item.index]; buttons.append(w); break;
        case BezelControl::VolumeControl: w = VolControl; break;
        case BezelControl::Knob: w = BMBT_Knob; break;
        case BezelControl::OnLed: w = OnLED; break;
        case BezelControl::Led: w = Shp_LED[item.index]; break;
        case BezelControl::Line: w = Line1; break;
        case BezelControl::Label: w = Label2; break;
        case BezelControl::Rect:
            while (Rect.size() <= item.index) Rect.append(new ShapeWidget(ShapeWidget::Shape::Rectangle, this));
            w = Rect[item.index];
            break;
        }
        if (item.control == BezelControl::Line) {
            // A divider drawn one pixel high on its line.
            w->setGeometry(r.x(), r.y(), std::max(r.width(), 1), std::max(r.height(), 1));
            if (item.fill) Line1->setColor(*item.fill);
        } else {
            w->setGeometry(r);
        }
        // A key without a caption in the table keeps the one from Set_Button_text.
        if (auto* b = qobject_cast<QPushButton*>(w); b && item.caption) b->setText(*item.caption);
        if (item.control == BezelControl::Label && item.caption) Label2->setText(*item.caption);
        if (auto* s = qobject_cast<ShapeWidget*>(w); s && item.fill) s->setFillColor(*item.fill);
        // Comes after the table's fill, so that the LED shows the present power state and not the
        // table's colour.
        if (item.control == BezelControl::OnLed) SetOnLED(MonitorOn);
        w->show();
        w->raise();
    }
    LCD_Bkgnd->raise();
    for (QWidget* b : buttons) b->raise();
    SetWindowSizeToFitBMBTframe();
    SetSpecialButtonCaptions();
    // Tab takes the keys left of the LCD, then those right of it, each side by rows as they are placed.
    QList<QWidget*> left, right;
    // The middles are compared, so a button overlapping the LCD still falls on one side; one
    // exactly in the middle counts as right.
    for (QWidget* b : buttons)
        (b->geometry().center().x() < LCD_Bkgnd->geometry().center().x() ? left : right).append(b);
    const int row = buttons.isEmpty() ? 0 : buttons.front()->height() / 2;
    // The inner call runs first and its result starts the second, so the right side follows on
    // from the left.
    setTabOrderInRows(setTabOrderInRows(Chk_ListenOnly, left, row), right, row);
}

}  // namespace qm
