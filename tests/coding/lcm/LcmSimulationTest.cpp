// Read and Code end to end through the real link in simulation mode, where the canned replies answer and every
// frame comes back through the receive path into the bus log.
#include "LcmWindowFixture.h"

#include "coding/CodingJob.h"
#include "frame/core/Language.h"
#include "frame/core/Settings.h"
#include "link/LinkState.h"
#include "support/SimulatedLink.h"

#include <QRegularExpression>

using namespace qm;

namespace {
class LcmSimulation : public qmtest::LcmWindowTest {
protected:
    ~LcmSimulation() override { delete LcmWindow::loaded(); }
    // The logged frames of block 3's writes.
    QStringList block3Writes() const { return log.lines.filter(QRegularExpression(QStringLiteral("^3F 23 D0 09 03 "))); }

    qmtest::SimulatedLink link_{{.comTimeoutMs = 300}};  // the program's own reply wait
};
}  // namespace

TEST_F(LcmSimulation, ReadThenCodeWithoutAndWithAChange) {
    LcmWindow& w = window();
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_EQ(w.txt_LCMtype->text(), QStringLiteral("LCM_II (E38, E39)"));

    dialogs.messages.clear();
    w.Cmd_Code_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1333))) << dialogs.messages[0].text.toStdString();
    ASSERT_EQ(block3Writes().size(), 1);
    EXPECT_EQ(block3Writes()[0], QStringLiteral("3F 23 D0 09 03 FF A9 6B 01 FF EF 6B 01 BF EF 40 00 0A 10 64 14 01 20 "
                                                 "00 00 05 20 0A 46 00 00 00 00 00 00 00 B2"));

    // The user unticks the low beams' cold monitoring: the simulated LCM_IV's block 3 byte 0 loses bits 4 and 3.
    w.TabStrip1->setCurrentIndex(0);
    w.show();
    ASSERT_TRUE(w.chk_Cold[0]->isChecked());
    w.chk_Cold[0]->click();
    dialogs.messages.clear();
    w.Cmd_Code_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1333))) << dialogs.messages[0].text.toStdString();
    ASSERT_EQ(block3Writes().size(), 2);
    const QByteArray first = HexToBytes(block3Writes()[0]);
    const QByteArray second = HexToBytes(block3Writes()[1]);
    EXPECT_EQ(quint8(second[5]), 0xFF & ~0x18);
    for (int i = 6; i < first.size() - 1; ++i) EXPECT_EQ(first[i], second[i]) << "byte " << i;
    // The read-back of the changed block came back equal.
    const QString readBack = builtReadBackReply(0xD0, 0x3F, second.mid(4, 32));
    EXPECT_TRUE(log.lines.contains(readBack)) << readBack.toStdString();
}
