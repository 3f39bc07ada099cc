// The frames the dispatch hands the monitor while it is open: radio texts and menus to the GT, the instrument
// cluster's time and date, the indicator LEDs, the navigation position, and the frames to the monitor itself.
// The decoders (BmbtDecode) read them; this applies what they found to the window.
#include "emulators/obm/BmbtWindow.h"

#include "emulators/ShapeWidget.h"
#include "emulators/obm/BmbtDecode.h"
#include "emulators/obm/BmbtFrames.h"
#include "emulators/obm/EmulatorLanguage.h"

#include "frame/core/ByteText.h"
#include "frame/core/ClassicTimer.h"
#include "frame/core/LogSink.h"
#include "frame/core/ProgramState.h"

namespace qm {

using namespace obm;

namespace {

constexpr QRgb kLedOff = 0xE0E0E0;

// The LEDs by bit of the LED state: steady bit, flash bit, LED, colour.
struct LedBits {
    int steady, flash, led;
    QRgb colour;
};
// A state of 0x05 has bits 0 and 2 set and lights LED 1 red and LED 2 yellow; 0x20 is bit 5 alone
// and flashes LED 0 green.
constexpr LedBits kLeds[] = {{0, 1, 1, 0xFF0000}, {2, 3, 2, 0xFFFF00}, {4, 5, 0, 0x00FF00}};

// Brings a text to the front unless it is there already: a raise repaints its place even when nothing moves, and the
// radio repeats its texts several times a second.
void bringToFront(QWidget* w) {
    const QWidget* parent = w->parentWidget();
    if (parent && !parent->children().isEmpty() && parent->children().constLast() == w) return;
    w->raise();
}

// Joins several lambdas into one visitor. std::visit needs a call for each alternative of
// GtResult, which is why even the cases already dealt with get an empty lambda.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

// The lambda reads formOpen_ when a route is asked whether it is active, not at registration, so
// Form_Load can register first and set the flag last.
void BmbtWindow::listenToTheBus() {
    const auto open = [this] { return formOpen_; };
    const ByteSet displays{dev::kGlobal, dev::kDisplayGroup, dev::kLocal};
    const struct {
        FrameRoute route;
        void (BmbtWindow::*handler)(const QByteArray&);
    } routes[] = {
        {{.receivers = {dev::kGt}, .active = open}, &BmbtWindow::parseGTmessages},
        {{.receivers = displays, .commands = {0x24}, .active = open}, &BmbtWindow::parseANZV_0x24_messages},
        {{.receivers = displays, .commands = {0x2B}, .active = open}, &BmbtWindow::parseANZV_0x2B_messages},
        {{.receivers = {dev::kTelephone}, .commands = {0xA2, 0xA4}, .active = open}, &BmbtWindow::parseNAVETELmessages},
        {{.receivers = {dev::kBoardMonitor}, .active = open}, &BmbtWindow::parseBMBTmessages},
    };
    registrations_.clear();
    for (const auto& r : routes) {
        // The lambda below captures a copy of the member pointer; routes is a local array and is
        // gone by the time a frame arrives.
        const auto handler = r.handler;
        registrations_.push_back(link_.frameSource().addFrameListener(
            FrameSlot::OnBoardMonitorEmulator, r.route,
            [this, handler](const ReceivedFrame& f) { takeFrame(f.ik, handler); }));
    }
}

void BmbtWindow::takeFrame(const QByteArray& frame, void (BmbtWindow::*handler)(const QByteArray&)) {
    try {
        (this->*handler)(frame);
    } catch (const QmError&) {
        // The frame's own errors stay here: the later takers of the frame still get it.
        ignoreFrame(frame);
    }
}

void BmbtWindow::ignoreFrame(const QByteArray& frame) {
    debugTrace([&] { return QStringLiteral("! BMBT: frame ignored: [") + BytesToHex(frame) + QLatin1Char(']'); });
}

QString BmbtWindow::navWord(int number) const {
    try {
        return GetNavResourceText(GetNavResourceFilename(), 1, number);
    } catch (const QmError&) {
        return {};  // a missing word leaves its place empty; the line shows the rest
    }
}

void BmbtWindow::parseGTmessages(const QByteArray& IbusMsg) {
    // Five bytes are the shortest frame with a command: sender, length, receiver, command at index
    // 3 and checksum. The check also makes index 4 readable for DisplayRadioText.
    if (IbusMsg.size() < 5) return ignoreFrame(IbusMsg);
    switch (quint8(IbusMsg.at(3))) {
    case 0x21: DisplayMenuText(IbusMsg); break;
    case 0x23: case 0xA5: DisplayRadioText(IbusMsg); break;
    default: break;
    }
}

void BmbtWindow::DisplayRadioText(const QByteArray& IbusMsg) {
    const GtResult result = decodeGt(IbusMsg);
    if (std::holds_alternative<Unreadable>(result)) return ignoreFrame(IbusMsg);
    if (std::holds_alternative<std::monostate>(result)) return;
    // For example, 3 items from label 10 on would need 13 labels and are refused, since at most 12
    // are used and no more than exist now.
    if (const auto* item = std::get_if<MenuLabelTexts>(&result)) {
        // Every label is checked before any is written.
        if (item->first + item->items.size() > std::min<qsizetype>(MenuLabel.size(), 12)) return ignoreFrame(IbusMsg);
    }
    if (IbusMsg.at(4) == char(0x60) && !MenuBarsDrawn) Draw_MenuHorizontalBars();
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [](Unreadable) {},
                   [this](const FieldText& f) {
                       bringToFront(Field[f.field]);
                       Field[f.field]->setBoxText(f.text);
                   },
                   [this](const MenuLabelTexts& m) {
                       for (int i = 0; i < m.items.size(); ++i) LoadTextOntoMenuButton(m.first + i, m.items[i]);
                   },
                   [this](const ChooseItem& c) { MenuLabel_Click(c.index); },
                   [](const MenuPart&) {},
               },
               result);
}

void BmbtWindow::LoadTextOntoMenuButton(int ButtonNumber, const QString& ButtonText) {
    if (ButtonNumber < 0 || ButtonNumber >= MenuLabel.size() || ButtonNumber >= 12 || MenuBar.size() < 20) return;
    LcdText* label = MenuLabel[ButtonNumber];
    label->setBoxText(ButtonText);
    MenuBar[ButtonNumber]->setVisible(!ButtonText.isEmpty());
    // isVisibleTo asks whether the bar would show if LCD_Bkgnd did, so the label follows its bar
    // even while the LCD is hidden; isVisible would then be false. An empty text hides both.
    label->setVisible(MenuBar[ButtonNumber]->isVisibleTo(LCD_Bkgnd));
    bringToFront(label);
}

// Collects a menu that arrives in parts in RadioMenuTexts and draws it with the last part. In
// modes other than radio the texts are kept but not drawn.
void BmbtWindow::DisplayMenuText(const QByteArray& IbusMsg) {
    const GtResult result = decodeGt(IbusMsg);
    if (std::holds_alternative<Unreadable>(result)) return ignoreFrame(IbusMsg);
    if (std::holds_alternative<std::monostate>(result)) return;
    if (!MenuBarsDrawn) Draw_MenuHorizontalBars();
    if (const auto* c = std::get_if<ChooseItem>(&result)) return MenuLabel_Click(c->index);
    const auto* part = std::get_if<MenuPart>(&result);
    if (!part) return;
    // A part with 4 items from entry 0 leaves 4 entries; a second part with 3 items from entry 4
    // on first resizes to 5, then grows to 7. Resizing to first + 1 also cuts off later entries
    // left by an earlier menu.
    if (part->first == 0) RadioMenuTexts = QStringList{QString()};
    else RadioMenuTexts.resize(part->first + 1);
    for (int i = 0; i < part->items.size(); ++i) {
        if (RadioMenuTexts.size() <= part->first + i) RadioMenuTexts.resize(part->first + i + 1);
        RadioMenuTexts[part->first + i] = part->items[i];
    }
    if (part->last && DisplayMode == ModeRadio) {
        // LoadMenu gets 11 entries whatever the number received: missing ones are empty, surplus
        // ones are dropped.
        RadioMenuTexts.resize(11);
        LoadMenu(RadioMenuTexts);
        SelectedMenuItem = 0;
        PositionMenuCursor(0);
    }
}

void BmbtWindow::parseANZV_0x24_messages(const QByteArray& IbusMsg) {
    const std::optional<ClusterText> t = decodeClusterText(IbusMsg);
    if (!t) return ignoreFrame(IbusMsg);
    IkeTextFields[t->field] = t->text;
    // Fields 1 and 2 land in the status fields that DisplayPCDateTime uses for time and date.
    // Stopping Tmr[2] first keeps the PC clock from overwriting the cluster's values; choosing a
    // bezel starts it again.
    if (t->field == 1 || t->field == 2) {
        Tmr[2]->setEnabled(false);
        StatusField[t->field == 1 ? 2 : 3]->setBoxText(t->text);
    }
}

// Paints the LEDs by their steady bits, then takes one flash step at once: state 0x02 paints LED 1
// off, and the step turns it red without waiting for the timer.
void BmbtWindow::parseANZV_0x2B_messages(const QByteArray& IbusMsg) {
    const std::optional<quint8> state = decodeLedState(IbusMsg);
    if (!state) return ignoreFrame(IbusMsg);
    LedState = *state;
    bool flashing = false;
    for (const LedBits& b : kLeds) {
        Shp_LED[b.led]->setFillColor(QColor::fromRgb(LedState & (1 << b.steady) ? b.colour : kLedOff));
        flashing = flashing || (LedState & (1 << b.flash));
    }
    if (flashing) {
        Tmr[3]->setEnabled(true);
        ledFlashStep();
    }
}

// Swaps each LED whose flash bit is set between its colour and off. An LED in some other colour is
// left as it is, and a tick without flash bits changes nothing.
void BmbtWindow::ledFlashStep() {
    for (const LedBits& b : kLeds) {
        if (!(LedState & (1 << b.flash))) continue;
        ShapeWidget* led = Shp_LED[b.led];
        if (led->fillColor() == QColor::fromRgb(b.colour)) led->setFillColor(QColor::fromRgb(kLedOff));
        else if (led->fillColor() == QColor::fromRgb(kLedOff)) led->setFillColor(QColor::fromRgb(b.colour));
    }
}

void BmbtWindow::parseNAVETELmessages(const QByteArray& IbusMsg) {
    if (IbusMsg.size() < 5) return ignoreFrame(IbusMsg);
    // The route lets through only 0xA2 and 0xA4, so the else branch is the location.
    if (quint8(IbusMsg.at(3)) == 0xA2) {
        const std::optional<NavPosition> p = decodeNavPosition(IbusMsg, [this](int n) { return navWord(n); });
        if (!p) return ignoreFrame(IbusMsg);
        NavPositionLines[0] = p->latitude;
        NavPositionLines[1] = p->longitude;
        NavPositionLines[2] = p->altitude;
    } else {
        const std::optional<NavLocation> l = decodeNavLocation(IbusMsg);
        if (!l) return ignoreFrame(IbusMsg);
        if (l->kind == NavLocation::Town) {
            NavPositionLines[3] = l->text;
            // Without a town the old street would stand alone, so it goes too.
            if (l->text.isEmpty()) NavPositionLines[4].clear();
        } else {
            NavPositionLines[4] = l->text;
        }
    }
    if (DisplayMode == ModeNavPosition) NavUpdateScreen();
}

void BmbtWindow::parseBMBTmessages(const QByteArray& IbusMsg) {
    if (IbusMsg.size() < 5) return ignoreFrame(IbusMsg);
    // The answers to 0x01 and 0x4A go back to whoever asked, so the sender byte becomes the
    // receiver.
    const quint8 sender = quint8(IbusMsg.at(0));
    switch (quint8(IbusMsg.at(3))) {
    case 0x01: BMBTDeviceStatusReady(sender, false); break;
    case 0x4A: BMBTTape_Status_NoTape(sender); break;
    case 0x4F:
        // The monitor command's data byte comes before the checksum.
        if (IbusMsg.size() < 6) return ignoreFrame(IbusMsg);
        // Bit 0x10 alone decides between on and off. Monitor_on and Monitor_off just send this
        // command; neither touches the LCD itself.
        if (quint8(IbusMsg.at(4)) & 0x10) SwitchOnLCD();
        else SwitchOffLCD();
        break;
    default: break;
    }
}

}  // namespace qm
