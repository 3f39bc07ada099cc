// Read Nav: the GT's identity, screen mode, coding block and (where it has them) telematics numbers into the window.
#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "coding/nav/NavJobLock.h"
#include "frame/LogSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace qm {

namespace {
const QString kIdentityReply = QStringLiteral(
    "3B 22 3F A0 36 39 34 32 39 30 38 31 30 30 38 30 36 31 34 31 38 30 34 30 31 34 35 30 36 37 2E 31 30 30 30 A7");
const QString kBlockReply = QStringLiteral(
    "3B 23 3F A0 00 FF FF FF 44 4E 36 35 33 31 37 10 04 01 00 00 20 20 20 20 20 20 20 20 20 20 20 20 20 20 00 00 51");
const QString kSmscReply =
    QStringLiteral("3B 11 3F A0 2B 34 39 31 37 31 32 33 34 35 36 37 38 00 9D");
const QString kBlankNumberReply =
    QStringLiteral("3B 11 3F A0 20 20 20 20 20 20 20 20 20 20 20 20 20 20 B5");

BusRequest codingRead(quint16 offset, int length, const QString& cannedReply) {
    return acknowledgedRequest(dev::kGt, nav::readCodingCommand(offset, length), cannedReply);
}
}  // namespace

NavCodingWindow::JobLock::JobLock(NavCodingWindow& window) : window_(&window) {
    window.jobRunning_ = true;
    window.EnableNavButtons(false);
    window.Cmd_Close->setEnabled(false);
}

void NavCodingWindow::JobLock::release() {
    if (!window_) return;
    NavCodingWindow& w = *std::exchange(window_, nullptr);
    w.Frame2->setEnabled(true);
    w.Frame1->setEnabled(true);
    w.Frame3->setEnabled(true);
    w.EnableNavButtons(true);
    w.applyOutputModeRule();
    w.Cmd_Close->setEnabled(true);
    w.jobRunning_ = false;
}

void NavCodingWindow::Cmd_ReadNav_Click() {
    const QString caption = Cmd_ReadNav->text();
    JobLock lock(*this);
    runHandler(this, u"Cmd_ReadNav", caption, [&] {
        const BusJob hold = link_.beginBusJob();
        WriteLogFile(QStringLiteral("! ") + windowTitle() + QStringLiteral(" - ") + caption);
        const DeviceIdentity identity = getIdentity(link_, dev::kGt, kIdentityReply);
        CheckResponse(identity.PartNumber.toLatin1());
        Txt_ID->setText(formatIdentity(identity, 0) + QStringLiteral(",  ") + getNaviScreenMode(link_));

        const QByteArray block = link_.request(codingRead(nav::kBlockOffset, 0x20, kBlockReply));
        CheckResponse(block);
        const int ci = int(ValLeadingNumber(identity.CI));
        const int navType = NavType(identity);
        // The numbers exist only on the GTs that have them; elsewhere their boxes hold no device data.
        const bool numbers = navType == 2 && nav::navStatesForCi(ci).numbers;
        // Everything read is checked before the first coding field changes.
        const nav::NavCodingFields fields = nav::parseNavReply(block, ci, codingFields());
        std::array<QString, 3> numberTexts;
        if (numbers) {
            const quint16 offsets[] = {nav::kSmscOffset, nav::kSmsNumberOffset, nav::kHotlineOffset};
            const QString replies[] = {kSmscReply, kBlankNumberReply, kBlankNumberReply};
            for (int i = 0; i < 3; ++i) {
                const QByteArray reply = link_.request(codingRead(offsets[i], nav::kNumberLength, replies[i]));
                CheckResponse(reply);
                numberTexts[i] = nav::numberFromReply(reply);
            }
        }

        setNavType(navType);
        showCodingFields(fields, ci);
        QLineEdit* boxes[] = {Txt_Default_SMSC_Address, Txt_Def_Destination_Address, Txt_Hotline};
        QLabel* labels[] = {lbl_Default_SMSC_Address, lbl_Def_Destination_Address, lbl_Hotline};
        for (int i = 0; i < 3; ++i) {
            if (numbers) boxes[i]->setText(numberTexts[i]);
            boxes[i]->setEnabled(numbers);
            labels[i]->setEnabled(numbers);
        }

        lock.release();
        const QString crLf = QStringLiteral("\r\n");
        QString message = LoadResString(1447) + crLf + crLf + LoadResString(1448) + crLf;
        if (Cbo_NavType->currentIndex() < 2) message += crLf + LoadResString(1449) + crLf;
        ShowInfoMsg(this, message, caption);
    });
}

}  // namespace qm
