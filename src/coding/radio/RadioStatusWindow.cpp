/*
 * Polls a radio over the bus with a timer and shows its identity, serial number and status values.
 * A tick runs pollTurn, which fetches identity and serial number while there is no contact, then
 * asks for the I/O status and has the decoded reply shown on lamps, boxes and bars. The timer is
 * off during a turn and restartTimer rearms it, so a slow request is not overtaken by the next
 * tick. stopPolling raises FormUnloading, which is tested after the requests so that a closing
 * window is left alone. RadioContact decides whether the next turn starts with the identity.
 */
#include "coding/radio/RadioStatusWindow.h"

#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Identity.h"
#include "bus/Reply.h"
#include "coding/radio/LedWidget.h"
#include "coding/radio/RadioType.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/core/ByteText.h"
#include "frame/core/ClassicTimer.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/LogSink.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/widgets/Twips.h"
#include "frame/widgets/WindowJob.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

namespace qm {

namespace {

const QString kIdentityReply = QStringLiteral("68 0F 3F A0 88 38 23 67 21 00 05 09 19 98 17 34 83");
// A made-up serial number.
const QString kSerialReply = QStringLiteral("68 08 3F A0 58 00 00 00 03 A4");
const QString kStatusReply = QStringLiteral("68 0D 3F A0 21 00 56 20 20 20 20 20 31 35 A9");
// Upper ends of the bars in the order GAL, field strength, RDS quality. The same index runs
// through lbl_pbar, pbar_sig, lbl_SigMin and lbl_SigMax, so the order must agree in these arrays.
constexpr int kMaxima[3] = {kGalMaximum, kSignalMaximum, kSignalMaximum};

QLabel* label(QWidget* parent, const char* text, int left, int top) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    placeInTwips(l, left, top);
    l->adjustSize();
    return l;
}

QLineEdit* lockedBox(QWidget* parent, int left, int top, int width, int height) {
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setFrame(false);
    placeInTwips(box, left, top, width, height);
    return box;
}

// Trimming first keeps the padding at one blank on either side, even for text that already carries
// blanks.
QString tipAround(const QString& text) { return QLatin1Char(' ') + text.trimmed() + QLatin1Char(' '); }

// Moves w vertically and keeps its x. Positions are relative to the parent, so both widgets must
// have the same one. With other at y 10 and height 20, a w of height 13 lands at 10 + 7 / 2 = 13.
void centreOn(QWidget* w, const QWidget* other) { w->move(w->x(), other->y() + (other->height() - w->height()) / 2); }

}  // namespace

// Builds the widgets first, because clearing the display and Form_Resize dereference them, and
// starts the timer last.
RadioStatusWindow::RadioStatusWindow(QWidget* owner, BusRequester& link)
    : OneInstanceWindow(owner, Qt::Window), link_(link) {
    setWindowTitle(QStringLiteral("Radio Status"));
    // Qt holds back the resize event of a hidden widget until it is shown, so Form_Resize does not
    // run here while the child pointers are still null.
    resize(twipsToPixels(7440, 5595));
    FrmID = new QGroupBox(QStringLiteral("ID"), this);
    placeInTwips(FrmID, 120, 120, 7215, 1455);
    lbl_ID = label(FrmID, "Identification:", 240, 240);
    txt_ID = new QPlainTextEdit(FrmID);
    txt_ID->setObjectName(QStringLiteral("txt_ID"));
    txt_ID->setReadOnly(true);
    txt_ID->setFrameShape(QFrame::NoFrame);
    placeInTwips(txt_ID, 1920, 240, 5055, 495);
    lbl_SN = label(FrmID, "Serial number:", 240, 720);
    txt_SN = lockedBox(FrmID, 1920, 720, 5055, 285);
    Lbl_RAD_Type = label(FrmID, "Type", 240, 1080);
    txt_RADtype = lockedBox(FrmID, 1920, 1080, 5055, 285);

    Frm_Data = new QGroupBox(QStringLiteral("Status"), this);
    placeInTwips(Frm_Data, 120, 1680, 7215, 3255);
    lbl_Pwr = label(Frm_Data, "Power:", 240, 360);
    lbl_TelMute = label(Frm_Data, "TelMute:", 240, 840);
    // Lamp 0 sits beside "Power:" and lamp 1 beside "TelMute:"; setLEDstate uses the same numbers.
    for (int i = 0; i < 2; ++i) {
        shp_LED[size_t(i)] = new LedWidget(Frm_Data);
        placeInTwips(shp_LED[size_t(i)], 2880, i == 0 ? 360 : 840, 255, 255);
    }
    lbl_Spd = label(Frm_Data, "Vehicle speed (kmph):", 240, 1320);
    txt_Spd = lockedBox(Frm_Data, 2880, 1320, 1335, 285);
    txt_Spd->setFrame(true);
    txt_Spd->setAlignment(Qt::AlignRight);
    const char* barCaptions[3] = {"Speed dep volume (GAL):", "Field strength:", "RDS quality:"};
    const int barTops[3] = {1680, 2160, 2640};
    const int barWidths[3] = {1335, 3225, 3225};
    for (size_t i = 0; i < 3; ++i) {
        lbl_pbar[i] = label(Frm_Data, barCaptions[i], 240, barTops[i]);
        pbar_sig[i] = new QProgressBar(Frm_Data);
        pbar_sig[i]->setTextVisible(false);
        pbar_sig[i]->setRange(0, kMaxima[i]);
        placeInTwips(pbar_sig[i], 2880, barTops[i], barWidths[i], 375);
        // Left without text and place here: both follow from the bar's range and geometry, which
        // Form_Resize reads.
        lbl_SigMin[i] = new QLabel(Frm_Data);
        lbl_SigMax[i] = new QLabel(Frm_Data);
    }
    Text1 = new QPlainTextEdit(Frm_Data);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    placeInTwips(Text1, 4920, 240, 2175, 855);
    Cmd_Close = new QPushButton(this);
    Cmd_Close->setObjectName(QStringLiteral("Cmd_Close"));
    placeInTwips(Cmd_Close, 5640, 5040, 1695, 495);
    connect(Cmd_Close, &QPushButton::clicked, this, [this] { close(); });

    Tmr_Radio_Poll = new ClassicTimer(this);
    connect(Tmr_Radio_Poll, &ClassicTimer::tick, this, &RadioStatusWindow::Tmr_Radio_Poll_Timer);
    Tmr_Radio_Poll->setEnabled(false);
    ApplyAppFont(this);
    clearRadioStatusDisplay();
    Form_Resize();
    FormUnloading = false;
    // The interval is set before the timer is enabled. Later turns take theirs from restartTimer,
    // so a changed setting applies from the next turn on.
    Tmr_Radio_Poll->setInterval(radioPollIntervalAtLoad());
    Tmr_Radio_Poll->setEnabled(true);
}

void RadioStatusWindow::loadLngResource(const QString& languageCode) {
    chain(u"loadLngResource", [&] {
        Cmd_Close->setText(LoadResString(languageCode, 807));
        FrmID->setTitle(QStringLiteral("ID"));
        lbl_SN->setText(QStringLiteral("Serial number:"));
        Frm_Data->setTitle(QStringLiteral("Status"));
        txt_SN->setToolTip(tipAround(lbl_SN->text().remove(QLatin1Char(':'))));
        // Puts the bare limits back, so a caption such as "4/6" reads "6" until the next decoded
        // status.
        for (size_t i = 0; i < 3; ++i) {
            lbl_SigMin[i]->setText(QString::number(pbar_sig[i]->minimum()));
            lbl_SigMax[i]->setText(QString::number(pbar_sig[i]->maximum()));
        }
        setProgBarToolTipText();
        PadToolTips(this);
    });
}

void RadioStatusWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void RadioStatusWindow::Form_Resize() {
    chain(u"Form_Resize", [&] {
        // Gives the read-only boxes the window's background, so that they do not look like entry
        // fields. The palette is copied, changed and set back because palette() returns a const
        // reference.
        for (QWidget* box : {static_cast<QWidget*>(txt_ID), static_cast<QWidget*>(txt_SN),
                             static_cast<QWidget*>(txt_RADtype)}) {
            QPalette p = box->palette();
            p.setColor(QPalette::Base, palette().color(QPalette::Window));
            box->setPalette(p);
        }
        centreOn(lbl_Spd, txt_Spd);
        centreOn(lbl_Pwr, shp_LED[0]);
        centreOn(lbl_TelMute, shp_LED[1]);
        // The order counts: the text sets the label's width, and the width sets how far left of
        // the bar the minimum must start. The y of 0 in the moves is provisional and centreOn
        // replaces it. The caption is aligned last, since it takes its y from the centred minimum
        // label.
        for (size_t i = 0; i < 3; ++i) {
            lbl_SigMin[i]->setText(QString::number(pbar_sig[i]->minimum()));
            lbl_SigMax[i]->setText(QString::number(pbar_sig[i]->maximum()));
            lbl_SigMin[i]->adjustSize();
            lbl_SigMax[i]->adjustSize();
            lbl_SigMin[i]->move(pbar_sig[i]->x() - twipsToPixelsX(60) - lbl_SigMin[i]->width(), 0);
            centreOn(lbl_SigMin[i], pbar_sig[i]);
            lbl_SigMax[i]->move(pbar_sig[i]->x() + pbar_sig[i]->width() + twipsToPixelsX(40), 0);
            centreOn(lbl_SigMax[i], pbar_sig[i]);
            lbl_pbar[i]->move(lbl_pbar[i]->x(), lbl_SigMin[i]->y());
        }
    });
}

void RadioStatusWindow::setLEDstate(int led, bool isOn) {
    chain(
        u"setLEDstate",
        [&] { return QStringLiteral("\r\nLEDnr=") + QString::number(led) + QStringLiteral(" isON=") +
                     (isOn ? QStringLiteral("True") : QStringLiteral("False")); },
        [&] {
            // Tested before the cast and the array access: size_t(-1) would be a huge index, and
            // operator[] of std::array does not check its argument.
            if (led < 0 || led > 1) raiseError(err::SubscriptOutOfRange);
            shp_LED[size_t(led)]->setOn(isOn);
        });
}

// Takes the values from the bars themselves, so it has to run after they are set. A field strength
// of 7 gives " Field strength:  7 ".
void RadioStatusWindow::setProgBarToolTipText() {
    chain(u"setProgBarToolTipText", [&] {
        for (size_t i = 0; i < 3; ++i)
            pbar_sig[i]->setToolTip(QLatin1Char(' ') + lbl_pbar[i]->text().trimmed() + QStringLiteral("  ") +
                                    QString::number(pbar_sig[i]->value()) + QLatin1Char(' '));
    });
}

// Empties the identity boxes as well as the status values and puts the plain captions back as
// tips. It does not touch RadioContact; pollTurn keeps that.
void RadioStatusWindow::clearRadioStatusDisplay() {
    chain(u"clearRadioStatusDisplay", [&] {
        txt_ID->clear();
        txt_SN->clear();
        txt_RADtype->clear();
        setLEDstate(0, false);
        setLEDstate(1, false);
        txt_Spd->clear();
        txt_Spd->setToolTip(tipAround(lbl_Spd->text()));
        Text1->clear();
        Text1->setToolTip(QString());
        for (size_t i = 0; i < 3; ++i) {
            pbar_sig[i]->setToolTip(tipAround(lbl_pbar[i]->text()));
            pbar_sig[i]->setValue(0);
        }
    });
}

// Shows one acknowledged reply. A value the reply is too short to hold comes as an empty optional,
// and its widget then stays as it was: with 7 data bytes the speed is updated, but field strength
// and RDS quality are not.
void RadioStatusWindow::decodeAndDisplayRadioRadioStatusData(const QByteArray& reply) {
    chain(u"decodeAndDisplayRadioRadioStatusData", [&] {
        const RadioStatusValues v = decodeRadioStatusReply(reply);
        if (v.clear) {
            clearRadioStatusDisplay();
            return;
        }
        Text1->setPlainText(v.raw);
        // The tip is kept on one line: the line break between the two bytes becomes "; ", as in "
        // Byte 1 = 0x21; Byte 2 = 0x00 ".
        Text1->setToolTip(tipAround(QString(v.raw).replace(QStringLiteral("\r\n"), QStringLiteral("; "))));
        setLEDstate(0, v.power);
        setLEDstate(1, v.telMute);
        if (v.speed) {
            txt_Spd->setText(QString::number(*v.speed));
            txt_Spd->setToolTip(QLatin1Char(' ') + lbl_Spd->text().trimmed() + QStringLiteral("  ") +
                                QString::number(*v.speed) + QLatin1Char(' '));
        }
        // Writes the value over its maximum, such as "4/6". The label is measured again because
        // this text is wider than the bare maximum; its left edge stays where Form_Resize put it.
        const auto showBar = [&](size_t i, int value) {
            pbar_sig[i]->setValue(value);
            lbl_SigMax[i]->setText(QString::number(value) + QLatin1Char('/') + QString::number(kMaxima[i]));
            lbl_SigMax[i]->adjustSize();
        };
        showBar(0, v.gal);
        if (v.fieldStrength) showBar(1, *v.fieldStrength);
        if (v.rdsQuality) {
            for (QWidget* w : {static_cast<QWidget*>(lbl_pbar[2]), static_cast<QWidget*>(lbl_SigMin[2]),
                               static_cast<QWidget*>(lbl_SigMax[2]), static_cast<QWidget*>(pbar_sig[2])})
                w->setEnabled(v.rdsAvailable);
            // With RDS greyed out the bar goes to 0 and the label back to the bare maximum, so no
            // earlier reading stays visible.
            if (v.rdsAvailable) {
                showBar(2, *v.rdsQuality);
            } else {
                pbar_sig[2]->setValue(0);
                lbl_SigMax[2]->setText(QString::number(kSignalMaximum));
            }
        }
        // Comes last because the tips repeat the bar values just set.
        setProgBarToolTipText();
    });
}

// An empty result means that the poll gave way and asked nothing, which differs from an empty
// reply. The turn object lives until the function returns, so the bus is held while ask runs, and
// its destructor also runs when ask throws.
template <class Ask>
auto RadioStatusWindow::inTurn(Ask&& ask) -> std::optional<decltype(ask())> {
    if (windowJobsPending()) return std::nullopt;
    const BusJob turn = link_.tryBusTurn();
    if (!turn) return std::nullopt;
    return ask();
}

// Has three outcomes: none when a request had to yield, an empty identity when the window is
// closing, and the identity once both answers are shown. The caller must therefore test
// FormUnloading before it looks at the result. Errors pass through to pollTurn.
std::optional<DeviceIdentity> RadioStatusWindow::getAndDisplayIDandSN(const QString& identityReply,
                                                                      const QString& serialReply) {
    return chain(u"getAndDisplayIDandSN", [&]() -> std::optional<DeviceIdentity> {
        const auto identity = inTurn([&] { return getIdentity(link_, dev::kRadio, identityReply); });
        if (!identity) return std::nullopt;
        if (FormUnloading) return DeviceIdentity{};
        // An identity without a part number is put through the same check as an empty reply.
        if (identity->PartNumber.isEmpty()) CheckResponse(QByteArray());
        txt_ID->setPlainText(formatIdentity(*identity, 2));
        QString type;
        try {
            radioTypeText(*identity, RadioTypeUse::Status, &type);
        } catch (const QmError&) {
            txt_RADtype->setText(type);
            throw;
        }
        txt_RADtype->setText(type);
        // This is a second bus turn, so a window's job can come in between. The identity is then
        // already on display, but the result is none; as RadioContact is still false, the next
        // turn asks for both again.
        const auto serial = inTurn([&] { return getRadioSerialNumber(link_, serialReply, true); });
        if (!serial) return std::nullopt;
        if (FormUnloading) return DeviceIdentity{};
        txt_SN->setText(*serial);
        return identity;
    });
}

// Ends a turn after which polling goes on. pollTurn has set the interval to 0, so the setting is
// read and applied before the timer is enabled.
void RadioStatusWindow::restartTimer() {
    verboseTrace(QStringLiteral("! Reenabling timer"));
    Tmr_Radio_Poll->setInterval(radioPollInterval());
    Tmr_Radio_Poll->setEnabled(true);
    verboseTrace(QStringLiteral("! Exiting Tmr_Radio_Poll_Timer sub"));
}

// The flag outlasts the call: a turn still waiting for its request finds it set on return and
// leaves without reaching restartTimer.
void RadioStatusWindow::stopPolling() {
    FormUnloading = true;
    Tmr_Radio_Poll->setInterval(0);
    Tmr_Radio_Poll->setEnabled(false);
}

void RadioStatusWindow::Tmr_Radio_Poll_Timer() { runPollTurn([this] { pollTurn(); }); }

void RadioStatusWindow::pollTurn() {
    verboseTrace(QStringLiteral("! Tmr_Radio_Poll fired"));
    verboseTrace(QStringLiteral("! Disabling Tmr_Radio_Poll timer while we process data"));
    // Switched off before the first request, so that no tick can start a second turn while this
    // one waits for the radio.
    Tmr_Radio_Poll->setEnabled(false);
    Tmr_Radio_Poll->setInterval(0);
    if (FormUnloading) {
        verboseTrace(QStringLiteral("! Form is unloading, disabling Tmr_Radio_Poll timer"));
        return;
    }
    const bool sim = link_.simulationMode();
    try {
        if (!RadioContact) {
            verboseTrace(QStringLiteral("! No contact with Radio"));
            verboseTrace(QStringLiteral("! Getting Radio ID and SN..."));
            const auto identity =
                getAndDisplayIDandSN(sim ? kIdentityReply : QString(), sim ? kSerialReply : QString());
            if (FormUnloading) {
                verboseTrace(QStringLiteral(
                    "! Form is unloading just after we asked for Radio ID and SN, exiting Tmr_Radio_Poll_Timer sub"));
                return;
            }
            // The poll yielded the bus. That is no error, so nothing is reported and the next tick
            // tries the identity again.
            if (!identity) {
                restartTimer();
                return;
            }
        }
        verboseTrace(QStringLiteral("! Getting Radio IO status..."));
        const auto asked = inTurn([&] { return getIOStatus(link_, dev::kRadio, kStatusReply); });
        if (FormUnloading) {
            verboseTrace(QStringLiteral(
                "! Form is unloading just after we asked for Radio IO status, exiting Tmr_Radio_Poll_Timer sub"));
            return;
        }
        if (!asked) {
            restartTimer();
            return;
        }
        const QByteArray& reply = *asked;
        // An empty reply counts as lost contact. Polling continues, and the next turn begins with
        // identity and serial number because another radio may answer by then.
        if (reply.isEmpty()) {
            RadioContact = false;
            verboseTrace(QStringLiteral("! No Radio IO status data received, contact lost"));
            clearRadioStatusDisplay();
            restartTimer();
            verboseTrace(QStringLiteral("! No Radio IO status data received, exiting Tmr_Radio_Poll_Timer sub"));
            return;
        }
        // The status byte is read at index 3 below, so a reply needs at least four bytes. A
        // shorter one leaves both the display and RadioContact unchanged.
        if (reply.size() < 4) {
            verboseTrace(QStringLiteral("! Unexpected response, exiting Tmr_Radio_Poll_Timer sub!"));
            restartTimer();
            return;
        }
        // Contact is established by a status reply, not by the identity. If the status request
        // yields after a good identity, the flag stays false and the next turn reads the identity
        // again.
        RadioContact = true;
        // A status other than the two tested below leaves the display as it is, and polling goes
        // on.
        const quint8 status = quint8(reply.at(3));
        if (status == diag::kAcknowledged) {
            verboseTrace(QStringLiteral("! ACK received, decoding radio status data..."));
            decodeAndDisplayRadioRadioStatusData(reply);
        } else if (status == diag::kNotAcknowledged) {
            verboseTrace(QStringLiteral("! NAK received, clearing display..."));
            clearRadioStatusDisplay();
        }
        // Rearmed before the events are handled. If the window is closed during processEvents,
        // stopPolling then runs after restartTimer and the timer stays off; in the reverse order
        // the timer would be started again on a closing window.
        restartTimer();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    } catch (const QmError& e) {
        // The timer stays stopped until the window is opened again.
        Tmr_Radio_Poll->setEnabled(false);
        // An error that arrives while the window is closing is dropped without a message.
        // Otherwise it is reported with the timer already off, so no new turn starts behind the
        // message.
        if (FormUnloading) return;
        reportError(this, {}, windowTitle(), e);
    }
}

}  // namespace qm
