/*
 * Shows a steering wheel with its keys and turns mouse and keyboard input into the wheel's frames.
 * The tables fix the drawing, the keys and each key's Kind, which decides the command. Both inputs
 * meet in Btn_MouseDown and Btn_Click: the buttons call them directly, while eventFilter and
 * keyEvent translate Ctrl shortcuts into the same codes. longButton_ and Tmr_BtnLong carry a held
 * key to its long press.
 */
#include "emulators/MflWindow.h"

#include "bus/BusRequester.h"
#include "emulators/EmuButton.h"
#include "emulators/EmuLayout.h"
#include "emulators/EmulatorFrames.h"
#include "emulators/ShapeWidget.h"
#include "frame/widgets/WindowQueries.h"
#include "link/LinkState.h"

#include <QKeyEvent>

namespace qm {

namespace {

constexpr double kInnerSize = 4350;

// The wheel, drawn under the keys (twips).
struct ShapeRow {
    ShapeWidget::Shape shape;
    QRectF place;
    bool background;  // takes the window's background colour, else black
};
// The rim around the same centre as the inner circle, wholly inside the window.
constexpr ShapeRow kRim{ShapeWidget::Shape::Circle, QRectF(0, 0, 4335, 4335), false};
constexpr ShapeRow kInner{ShapeWidget::Shape::Circle, QRectF(120, 240, 4095, 3855), true};
constexpr ShapeRow kBars[] = {
    {ShapeWidget::Shape::Rectangle, QRectF(1080, 1560, 2175, 1455), false},  // hub
    {ShapeWidget::Shape::Rectangle, QRectF(240, 1440, 3855, 255), false},    // upper spoke
    {ShapeWidget::Shape::Rectangle, QRectF(240, 2880, 3855, 255), false},    // lower spoke
};

enum class Face { Default, Arrow, Big };
// Group3B sends press, long press and release, Volume the press alone, Auc press and release, and
// Disabled nothing.
enum class Kind { Group3B, Volume, Auc, Disabled };

// The code finds the row in rowOf(), names the button and, for the 3B and volume keys, is sent on
// the bus. It must be unique; captions are not, as + occurs twice.
struct ButtonRow {
    int code;
    const char* caption;
    QRectF place;
    Face face;
    Kind kind;
};
constexpr double kW = 495, kH = 375;
constexpr ButtonRow kButtons[] = {
    {1, "/\\", {840, 1320, kW, kH}, Face::Arrow, Kind::Group3B},
    {17, "+", {960, 1680, kW, kH}, Face::Big, Kind::Volume},
    {16, "-", {960, 2040, kW, kH}, Face::Big, Kind::Volume},
    {8, "\\/", {960, 2400, kW, kH}, Face::Arrow, Kind::Group3B},
    {2, "R/T", {960, 2760, kW, kH}, Face::Default, Kind::Group3B},
    {128, "TALK", {840, 3120, 615, kH}, Face::Default, Kind::Group3B},
    {20, "RES", {3000, 1320, kW, kH}, Face::Default, Kind::Disabled},
    {21, "+", {2880, 1680, kW, kH}, Face::Big, Kind::Disabled},
    {22, "-", {2880, 2040, kW, kH}, Face::Big, Kind::Disabled},
    {23, "1/0", {2880, 2400, kW, kH}, Face::Arrow, Kind::Disabled},
    {129, "AUC", {3000, 2760, kW, kH}, Face::Default, Kind::Auc},
};

const ButtonRow* rowOf(int code) {
    for (const ButtonRow& row : kButtons)
        if (row.code == code) return &row;
    return nullptr;
}

// The keyboard's keys (with Ctrl alone) and the buttons they work.
struct KeyRow {
    int key;
    int code;
};
// No row may use code 0, which keyEvent() takes as no match.
constexpr KeyRow kKeys[] = {{Qt::Key_Up, 1}, {Qt::Key_Down, 8}, {Qt::Key_R, 2}, {Qt::Key_T, 128}, {Qt::Key_A, 129}};

}  // namespace

MflWindow::MflWindow(QWidget* owner, BusRequester& link) : OneInstanceWindow(owner, emu::kWindowFlags), link_(link) {
    const auto shape = [this](const ShapeRow& row) {
        auto* s = new ShapeWidget(row.shape, this);
        // The inner disc takes the window's background colour.
        s->setFillColor(row.background ? palette().color(QPalette::Window) : QColor(Qt::black));
        emu::place(s, row.place);
        return s;
    };
    // Later siblings lie on top, so the order matters: the rim, the inner disc that leaves a ring
    // of it, the bars, and then the buttons.
    Shape1 = {shape(kRim), shape(kInner)};
    for (std::size_t i = 0; i < Shape2.size(); ++i) Shape2[i] = shape(kBars[i]);

    for (const ButtonRow& row : kButtons) {
        auto* b = new EmuButton(this);
        b->setText(QString::fromLatin1(row.caption));
        b->setObjectName(QStringLiteral("Btn(%1)").arg(row.code));
        QFont font = b->font();
        if (row.face == Face::Arrow) {
            font.setPointSizeF(8.25);
            font.setBold(true);
        } else if (row.face == Face::Big) {
            font.setPointSizeF(13.5);
        }
        b->setFont(font);
        emu::place(b, row.place);
        b->setEnabled(row.kind != Kind::Disabled);
        const int code = row.code;
        emu::connectKey(
            b, this, [this, code] { handle(u"Btn_MouseDown", [&] { Btn_MouseDown(code); }); },
            [this, code] { handle(u"Btn_Click", [&] { Btn_Click(code); }); });
        buttons_.insert(row.code, b);
    }

    Tmr_BtnLong = new ClassicTimer(this);
    Tmr_BtnLong->setInterval(1000);
    connect(Tmr_BtnLong, &ClassicTimer::tick, this,
            [this] { handle(u"Tmr_BtnLong_Timer", [&] { Tmr_BtnLong_Timer(); }); });
    SetSpecialButtonCaptions();

    emu::fixInnerSize(this, kInnerSize, kInnerSize);
    // The window sees keys before its controls.
    installEventFilter(this);
    // Has to follow the creation of the controls, since findChildren returns only those that exist
    // by now.
    for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
}

void MflWindow::SetSpecialButtonCaptions() {
    const QString symbols = QStringLiteral("Wingdings");
    // Without the font, F1 and F2 would show as accented letters, so the drawn arrows stay.
    if (!FontInstalled(symbols)) return;
    const QFont arrows(symbols, 12);
    buttons_.value(1)->setFont(arrows);
    buttons_.value(1)->setText(QString(QChar(0xF1)));
    buttons_.value(8)->setFont(arrows);
    buttons_.value(8)->setText(QString(QChar(0xF2)));
}

void MflWindow::sendMFL_AUC3A_Cmd(int BtnState) { link_.comSendTxMsg(emu::wheelAuc(BtnState != 0, app::BusProtocol), false); }

void MflWindow::sendMFL_3B_Cmd(int BtnIndex, int BtnState) {
    // BtnState is the same offset that wheelButton() adds for the phase, and any value other than
    // 0x10 and 0x20 counts as a press. Button 2 thus sends 02, 12 and 22.
    const KeyPhase phase = BtnState == 0x10 ? KeyPhase::Long : BtnState == 0x20 ? KeyPhase::Release : KeyPhase::Press;
    link_.comSendTxMsg(emu::wheelButton(BtnIndex, phase, app::BusProtocol), false);
}

void MflWindow::sendMFL_Vol32_Cmd(int BtnIndex) { link_.comSendTxMsg(emu::wheelVolume(BtnIndex, app::BusProtocol), false); }

// An unknown code is ignored. One timer and one longButton_ serve all the 3B keys, so the latest
// press takes over the long press.
void MflWindow::Btn_MouseDown(int index) {
    const ButtonRow* row = rowOf(index);
    if (!row) return;
    switch (row->kind) {
    case Kind::Group3B:
        sendMFL_3B_Cmd(index, 0x00);
        longButton_ = index;
        Tmr_BtnLong->setEnabled(false);  // the held button's own second
        Tmr_BtnLong->setEnabled(true);
        break;
    case Kind::Volume: sendMFL_Vol32_Cmd(index); break;
    case Kind::Auc: sendMFL_AUC3A_Cmd(1); break;
    case Kind::Disabled: break;
    }
}

// Volume keys have no release frame. For a 3B key, stopping the timer keeps a tap from turning
// into a long press.
void MflWindow::Btn_Click(int index) {
    const ButtonRow* row = rowOf(index);
    if (!row) return;
    if (row->kind == Kind::Group3B) {
        sendMFL_3B_Cmd(index, 0x20);
        Tmr_BtnLong->setEnabled(false);
    } else if (row->kind == Kind::Auc) {
        sendMFL_AUC3A_Cmd(0);
    }
}

void MflWindow::Tmr_BtnLong_Timer() {
    // Stopped first, so that one hold gives one long press.
    Tmr_BtnLong->setEnabled(false);
    if (longButton_) sendMFL_3B_Cmd(longButton_, 0x10);
}

bool MflWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Stays false unless keyEvent() took the key, and the event then goes on as usual.
        // Returning true ends it here, so the focused button does not handle a shortcut as well.
        bool used = false;
        handle(u"Form_KeyDown", [&] { used = keyEvent(key, event->type() == QEvent::KeyPress); });
        if (used) return true;
    }
    return OneInstanceWindow::eventFilter(watched, event);
}

// Returns true when the event belongs to a shortcut. heldKeys_ maps each key that sent a press to
// its button code until the release.
bool MflWindow::keyEvent(QKeyEvent* e, bool down) {
    int code = 0;
    for (const KeyRow& k : kKeys)
        if (k.key == e->key()) code = k.code;
    if (!code) return false;
    // Held keys repeat: the press was sent once and the long press runs from it.
    if (e->isAutoRepeat()) return heldKeys_.contains(e->key());
    if (down) {
        // Other flags, such as the keypad's, are masked out. Ctrl together with Shift, Alt or Meta
        // does not match.
        const Qt::KeyboardModifiers mods =
            e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (mods != Qt::ControlModifier || heldKeys_.contains(e->key())) return false;
        heldKeys_.insert(e->key(), code);
        Btn_MouseDown(code);
        return true;
    }
    // The key that sent a press sends its release, whatever became of Ctrl meanwhile.
    if (!heldKeys_.contains(e->key())) return false;
    // take() also removes the entry, so the release goes out once and the key can send a new
    // press.
    Btn_Click(heldKeys_.take(e->key()));
    return true;
}

}  // namespace qm
