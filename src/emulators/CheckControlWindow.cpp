/*
 * Shows check-control texts taken from the bus and sends the frames of two keys. While the window
 * is open, a frame listener passes frames to showText, which displays the line, keeps its cleared
 * form and restarts the clear timer; the timer's tick puts the cleared form back. Presses and
 * releases of the keys reach Btn_MouseDown and Btn_Click, which send through the same link.
 * Opening and closing both run through setOpen, which controls how long the listener lives.
 */
#include "emulators/CheckControlWindow.h"

#include "bus/BusRequester.h"
#include "emulators/CheckControlText.h"
#include "emulators/EmuButton.h"
#include "emulators/EmuLayout.h"
#include "emulators/EmulatorFrames.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "link/LinkState.h"

#include <QFontDatabase>
#include <QLineEdit>

namespace qm {

namespace {

// Layout in twips.
constexpr double kInnerWidth = 6870;
constexpr QRectF kText(120, 120, 6615, 600);
constexpr double kCheckButtonWidth = 1335;
constexpr double kCheckButtonHeight = 375;

struct CheckButtonRow {
    int index;
    const char* caption;
    int tabPosition;
};
constexpr CheckButtonRow kButtonRows[] = {{CheckControlWindow::kCheck, "CHECK", 1}, {CheckControlWindow::kBc, "BC", 0}};

}  // namespace

CheckControlWindow::CheckControlWindow(QWidget* owner, BusRequester& link)
    : OneInstanceWindow(owner, emu::kWindowFlags), link_(link) {
    CCtext = new QLineEdit(this);
    CCtext->setObjectName(QStringLiteral("CCtext"));
    CCtext->setReadOnly(true);
    CCtext->setFocusPolicy(Qt::NoFocus);  // no caret in the display
    CCtext->setMaxLength(22);
    CCtext->setAlignment(Qt::AlignCenter);
    CCtext->setStyleSheet(QStringLiteral("QLineEdit { background-color: black; color: rgb(255, 128, 0); }"));

    // Key 0 stays hidden, and Btn_MouseDown and Btn_Click ignore its index.
    for (int i = 0; i < 3; ++i) {
        auto* b = new EmuButton(this);
        b->setObjectName(QStringLiteral("Btn(%1)").arg(i));
        b->setVisible(i > 0);
        emu::connectKey(
            b, this, [this, i] { handle(u"Btn_MouseDown", [&] { Btn_MouseDown(i); }); },
            [this, i] { handle(u"Btn_Click", [&] { Btn_Click(i); }); });
        Btn[i] = b;
    }
    TmrCLS = new ClassicTimer(this);
    connect(TmrCLS, &ClassicTimer::tick, this, [this] { handle(u"TmrCLS_Timer", [&] { TmrCLS_Timer(); }); });

    ApplyAppFont(this);
    // In a fixed-width font blanks are as wide as letters, so the text starts at the same place
    // whatever its length.
    QFont display = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    display.setPointSize(24);
    CCtext->setFont(display);
    CCtext->clear();

    TmrCLS->setInterval(int(keys::appCCemuClearScreenAfterTime_ms.read()));  // 0 never clears

    // The two buttons share the inner width in three equal gaps: BC, then CHECK.
    const double top = kText.bottom() + 100;
    // (6870 - 2 * 1335) / 3 = 1400 twips, so BC starts at 1400 and CHECK at 4135, ending 1400
    // before the right edge.
    const double gap = (kInnerWidth - 2 * kCheckButtonWidth) / 3;
    emu::place(Btn[0], QRectF(0, top, kCheckButtonWidth, kCheckButtonHeight));
    emu::place(Btn[kBc], QRectF(gap, top, kCheckButtonWidth, kCheckButtonHeight));
    emu::place(Btn[kCheck], QRectF(2 * gap + kCheckButtonWidth, top, kCheckButtonWidth, kCheckButtonHeight));
    for (const CheckButtonRow& row : kButtonRows) Btn[row.index]->setText(QString::fromLatin1(row.caption));
    QWidget::setTabOrder(Btn[kBc], Btn[kCheck]);

    // The display's font sets its height; the window follows it.
    const double textHeight = std::max(kText.height(), double(pixelsToTwipsY(CCtext->sizeHint().height())));
    emu::place(CCtext, QRectF(kText.left(), kText.top(), kText.width(), textHeight));
    const double buttonsTop = kText.top() + textHeight + 100;
    // Only the vertical position changes here, since the row was placed before the text height was
    // known.
    for (EmuButton* b : Btn) b->move(b->x(), twipsToPixelsY(int(buttonsTop)));
    emu::fixInnerSize(this, kInnerWidth, buttonsTop + kCheckButtonHeight + 150);
    // Listening starts last, when the display, timer and keys are all set up.
    setOpen(true);
}

CheckControlWindow::~CheckControlWindow() { setOpen(false); }

void CheckControlWindow::unloading() { setOpen(false); }

void CheckControlWindow::setOpen(bool open) {
    // Both unloading and the destructor may close the window; the second call ends here.
    if (open_ == open) return;
    open_ = open;
    if (!open) {
        // The listener goes before the timer stops, so no later frame can start the timer again.
        texts_.reset();
        TmrCLS->setEnabled(false);
        return;
    }
    texts_ = link_.frameSource().addFrameListener(
        FrameSlot::CheckControlEmulator,
        {.receivers = {dev::kCluster, dev::kCheckControl}, .active = [this] { return open_; }},
        [this](const ReceivedFrame& f) { showText(f.ik); });
}

void CheckControlWindow::showText(const QByteArray& RxMsg) {
    const std::optional<CheckControlLine> shown = checkControlLine(RxMsg);
    if (!shown) return;
    cleared_ = shown->cleared;
    // Stopping and starting again gives a new text the full display time instead of what the
    // previous text left over.
    TmrCLS->setEnabled(false);
    CCtext->setText(shown->line);
    TmrCLS->setEnabled(true);
}

void CheckControlWindow::TmrCLS_Timer() {
    CCtext->setText(cleared_);
    // One tick per text: the timer then rests until showText starts it again.
    TmrCLS->setEnabled(false);
}

void CheckControlWindow::Btn_MouseDown(int index) {
    if (index != kCheck && index != kBc) return;
    link_.comSendTxMsg(emu::checkControlButton(index, false, app::BusProtocol), false);
}

void CheckControlWindow::Btn_Click(int index) {
    // BC has no release.
    if (index != kCheck) return;
    link_.comSendTxMsg(emu::checkControlButton(index, true, app::BusProtocol), false);
}

}  // namespace qm
