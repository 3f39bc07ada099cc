// The light-module window while Read or Code runs: what the user tries meanwhile (a second job, Close, Esc, the
// title bar) never reaches the bus or the window's lock, and the job runs to its end; with no job the window
// closes by each of them.
#include "support/CloseWays.h"
#include "frame/core/ByteText.h"
#include "LcmWindowFixture.h"

#include "frame/widgets/ControlBuilding.h"
#include "frame/core/Language.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>

#include <functional>

using namespace qm;
using qmtest::hexBytes;
using qmtest::LcmWindowTest;

namespace {

using qm::kCrLf;

using qmtest::closeByTitleBar;
using qmtest::pressEsc;

struct UserAction {
    const char* name;
    std::function<void(LcmWindow&)> act;
    bool secondJob;  // refused with a box
};

const UserAction kActions[] = {
    {"a second Read", [](LcmWindow& w) { w.Cmd_Read_Click(); }, true},
    {"a second Code", [](LcmWindow& w) { w.Cmd_Code_Click(); }, true},
    {"Close", [](LcmWindow& w) { w.Cmd_Close_Click(); }, false},
    {"Esc", [](LcmWindow& w) { pressEsc(&w); }, false},
    {"the title bar", [](LcmWindow& w) { closeByTitleBar(&w); }, false},
};

}  // namespace

TEST_F(LcmWindowTest, DuringReadOrCodeTheUserCanNeitherStartAnotherJobNorCloseTheWindow) {
    struct Job {
        const char* name;
        QByteArray actsAt;  // the request during which the user acts
        std::function<void(LcmWindow&)> run;
        int requests;
        int successText;
    };
    const Job jobs[] = {
        {"Read", hexBytes("08 00"), [](LcmWindow& w) { w.Cmd_Read_Click(); }, 3, 1326},
        {"Code", hexBytes("09 03"), [](LcmWindow& w) { w.Cmd_Code_Click(); }, 7, 1333},
    };
    for (const Job& job : jobs) {
        for (const UserAction& action : kActions) {
            SCOPED_TRACE(testing::Message() << job.name << ", " << action.name);
            LcmWindow& w = window();
            w.show();
            w.Cmd_Read_Click();  // Code needs a Read first
            dialogs.messages.clear();
            link.requests.clear();
            QPointer<LcmWindow> guard(&w);
            bool acted = false;
            link.onRequest = [&](const BusRequest& r) {
                if (acted || !r.data.startsWith(job.actsAt)) return;
                acted = true;
                const size_t asked = link.requests.size();
                action.act(w);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ASSERT_FALSE(guard.isNull()) << "never freed under its job";
                EXPECT_EQ(LcmWindow::loaded(), &w);
                EXPECT_TRUE(w.isVisible());
                // The running job's lock holds, whatever the refused job did.
                for (QWidget* locked : std::initializer_list<QWidget*>{w.Frame1, w.Cmd_Read, w.Cmd_Code, w.Cmd_Close})
                    EXPECT_FALSE(ownEnabled(locked)) << locked->objectName().toStdString();
                EXPECT_EQ(link.requests.size(), asked) << "the refused job sent nothing";
            };
            job.run(w);
            link.onRequest = nullptr;
            ASSERT_TRUE(acted);
            EXPECT_EQ(int(link.requests.size()), job.requests) << "the job ran to its end";
            ASSERT_EQ(dialogs.messages.size(), action.secondJob ? 2 : 1);
            if (action.secondJob) {
                EXPECT_EQ(dialogs.messages[0].text.left(dialogs.messages[0].text.indexOf(u'\t')),
                          LoadResString(errorTextId(err::errBusJobRunning)))
                    << dialogs.messages[0].text.toStdString();
            }
            EXPECT_TRUE(dialogs.messages.last().text.startsWith(LoadResString(job.successText)))
                << dialogs.messages.last().text.toStdString();
            for (QWidget* open : std::initializer_list<QWidget*>{w.Frame1, w.Cmd_Read, w.Cmd_Code, w.Cmd_Close})
                EXPECT_TRUE(open->isEnabled()) << open->objectName().toStdString();

            // With no job the same action closes the window (a second job is simply run).
            if (!action.secondJob) {
                action.act(w);
                EXPECT_EQ(LcmWindow::loaded(), nullptr);
                EXPECT_FALSE(w.isVisible());
                delete guard.data();
            } else {
                closeWindow();
            }
        }
    }
}
