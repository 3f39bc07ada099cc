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

TEST_F(LcmSimulation, ReadCodeReadShowsTheSameModuleAndWhatWasWritten) {
    LcmWindow& w = window();
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_EQ(w.txt_LCMtype->text(), QStringLiteral("LCM_II (E38, E39)"));
    const QString identity = w.Txt_ID->toPlainText();

    dialogs.messages.clear();
    w.Cmd_Code_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString()
                                          << log.lines.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1333))) << dialogs.messages[0].text.toStdString();

    dialogs.messages.clear();
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.value(0).text.toStdString();
    EXPECT_EQ(w.txt_LCMtype->text(), QStringLiteral("LCM_II (E38, E39)"));
    EXPECT_EQ(w.Txt_ID->toPlainText(), identity);
    // Code wrote the module's own block 0 back, as the first Read found it.
    EXPECT_EQ(log.lines.filter(QRegularExpression(QStringLiteral("^3F 23 D0 09 00 1F 10 08 00 00 08 74 "))).size(), 1)
        << log.lines.join(u'\n').toStdString();
}
