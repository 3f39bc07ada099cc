// Read Nav: the GT's identity, screen mode, coding block and (where it has them) telematics numbers into the window.
#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "coding/nav/NavCodingWindow.h"
#include "coding/nav/NavOutputMode.h"
#include "frame/core/Rounding.h"
#include "frame/core/LogSink.h"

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

constexpr int kBlockReadLength = 0x20;

}  // namespace

QString NavCodingWindow::readScreenMode() {
    const QString text = getNaviScreenMode(link_);
    // The GT answers with the nine bytes it was coded with; a longer text is the reply to another request.
    return text.size() > nav::kScreenModeBytes ? QString() : text;
}

void NavCodingWindow::Cmd_ReadNav_Click() {
    const QString caption = Cmd_ReadNav->text();
    runJob(&NavCodingWindow::Cmd_ReadNav_Click, u"Cmd_ReadNav", caption, [this, caption](WindowJob& job) {
        navReadUnfinished_ = true;
        WriteLogFile(QStringLiteral("! ") + windowTitle() + QStringLiteral(" - ") + caption);
        const DeviceIdentity identity = getIdentity(link_, dev::kGt, kIdentityReply);
        CheckResponse(identity.PartNumber.toLatin1());
        Txt_ID->setText(formatIdentity(identity, 0) + QStringLiteral(",  ") + readScreenMode());

        const QByteArray block = link_.request(gtCodingReadRequest(nav::kBlockOffset, kBlockReadLength, kBlockReply));
        const QByteArray blockData = nav::codingReadData(block, kBlockReadLength);
        const int ci = clampedWhole<int>(ValLeadingNumber(identity.CI));
        const int navType = NavType(identity);
        // The numbers exist only on the GTs that have them; elsewhere their boxes hold no device data.
        const bool numbers = navType == 2 && nav::navStatesForCi(ci).numbers;
        // Everything read is checked before the first coding field changes.
        const nav::NavCodingFields fields = nav::parseNavReply(block, ci, codingFields());
        std::array<QString, 3> numberTexts;
        std::array<QByteArray, 3> numberData;
        if (numbers) {
            const QString replies[] = {kSmscReply, kBlankNumberReply, kBlankNumberReply};
            for (int i = 0; i < 3; ++i) {
                const QByteArray reply =
                    link_.request(gtCodingReadRequest(nav::kNumberOffsets[i], nav::kNumberLength, replies[i]));
                numberData[i] = nav::codingReadData(reply, nav::kNumberLength);
                numberTexts[i] = nav::numberFromReply(reply);
            }
        }

        showGtKind(navType, ci, numbers);
        showCodingFields(fields, ci);
        if (numbers) {
            Txt_Default_SMSC_Address->setText(numberTexts[0]);
            Txt_Def_Destination_Address->setText(numberTexts[1]);
            Txt_Hotline->setText(numberTexts[2]);
        }
        // What the fields hold now is the GT's: written back as the GT holds it unless the user changes it.
        navShown_ = NavShown{codingFields(), blockData, numberData, identity.PartNumber, ci, navType};
        navReadUnfinished_ = false;

        job.finish();
        const QString crLf = QStringLiteral("\r\n");
        QString message = LoadResString(1447) + crLf + crLf + LoadResString(1448) + crLf;
        if (Cbo_NavType->currentIndex() < 2) message += crLf + LoadResString(1449) + crLf;
        ShowInfoMsg(boxParent(), message, caption);
    });
}

}  // namespace qm
