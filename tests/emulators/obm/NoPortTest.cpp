// The monitor on the real link with no port open and no simulation: told to talk, its announcement and its
// status poll skip their turn without a box.
#include "link/LinkFixture.h"

#include "ObmFixture.h"

#include "frame/core/ClassicTimer.h"

#include <QCheckBox>

using namespace qm;
using namespace qmtest;

namespace {

class ObmWithoutAPort : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        writeEmulatorLng(dir, QStringLiteral("Lng_English.txt"), kFixtureLanguage);
        engine().BusIdleTime = 1000;
        setWindowRequester(&engine());
    }
    void TearDown() override {
        delete BmbtWindow::loaded();
        setWindowRequester(nullptr);
        LinkTest::TearDown();
    }

    TempProgramDir dir;
};

TEST_F(ObmWithoutAPort, TheAnnouncementAndThePollSkipTheirTurnWithoutABox) {
    ASSERT_FALSE(engine().portOpen());
    BmbtWindow* w = BmbtWindow::instance();
    w->show();
    w->Chk_ListenOnly->setChecked(false);
    emit w->Tmr[0]->tick();
    emit w->Tmr[0]->tick();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.value(0).text.toStdString();
    EXPECT_EQ(log.lines, QStringList{}) << "nothing sent, nothing dropped";
    EXPECT_TRUE(w->Tmr[0]->enabled()) << "the poll tries again at its next turn";
}

}  // namespace
