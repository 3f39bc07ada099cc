// Read Nav: the GT's identity, screen mode, coding block and (where it has them) telematics numbers into the window.
#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "coding/nav/NavCodingWindow.h"
#include "coding/nav/NavGtDevice.h"
#include "coding/nav/NavOutputMode.h"
#include "frame/core/LogSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace qm {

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
        const coding::CodingDevice& gt = nav::gtDevice();
        const DeviceIdentity identity = getIdentity(link_, dev::kGt, gt.readCanned.identity);
        CheckResponse(identity.PartNumber.toLatin1());
        Txt_ID->setText(formatIdentity(identity, 0) + QStringLiteral(",  ") + readScreenMode());

        // The block, and the numbers on the GTs that have them; elsewhere their boxes hold no device data.
        const CodingBlocks blocks = coding::readCodingBlocks(link_, gt, identity, gt.readCanned);
        const QByteArray blockData = blocks.value(nav::kGtBlock);
        const int ci = codingIndexNumber(identity);
        const int navType = NavType(identity);
        const bool numbers = nav::gtHasNumbers(identity);
        // Everything read is checked before the first coding field changes.
        const nav::NavCodingFields fields = nav::parseNavReply(nav::gtReplyFrame(blockData), ci, codingFields());
        std::array<QByteArray, 3> numberData;
        for (int i = 0; i < 3; ++i) numberData[i] = blocks.value(nav::kGtFirstNumber + i);

        showGtKind(navType, ci, numbers);
        showCodingFields(fields, ci);
        if (numbers) {
            QLineEdit* boxes[] = {Txt_Default_SMSC_Address, Txt_Def_Destination_Address, Txt_Hotline};
            for (int i = 0; i < 3; ++i) boxes[i]->setText(nav::numberFromReply(nav::gtReplyFrame(numberData[i])));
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
