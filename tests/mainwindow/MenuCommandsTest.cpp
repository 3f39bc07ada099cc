// Commands are bound to menu items by name; a name the menu table does not hold is refused, so a misspelt
// launcher fails here instead of leaving its menu item without a command.
#include "MainFormFixture.h"

#include "viewer/DeviceSelect.h"

#include "frame/core/QmError.h"
#include "frame/widgets/WindowHost.h"

namespace {

using qmtest::MainFormTest;

TEST_F(MainFormTest, ACommandForAMenuItemThatDoesNotExistIsRefused) {
    makeForm();
    int runs = 0;
    for (const char* name : {"menuToolsLogg", "mnuFOpen(0)", "", "MNUFOPEN"}) {
        SCOPED_TRACE(name);
        try {
            form->setCommand(QString::fromLatin1(name), [&] { ++runs; });
            ADD_FAILURE() << "accepted";
        } catch (const qm::QmError& e) {
            EXPECT_EQ(e.number(), qm::err::InvalidCall);
            EXPECT_TRUE(e.source().startsWith("setCommand")) << e.source().toStdString();
        }
    }
    form->setCommand(QStringLiteral("mnuFOpen"), [&] { ++runs; });
    form->runCommand(QStringLiteral("mnuFOpen"));
    EXPECT_EQ(runs, 1) << "a name of the table is bound and runs";
}

}  // namespace

namespace {

TEST_F(MainFormTest, TheMainWindowHostsTheWindows) {
    loadForm();
    qm::WindowHost& host = qm::windowHost();
    EXPECT_EQ(&host, static_cast<qm::WindowHost*>(form.get()));
    EXPECT_EQ(host.isLogMenuChecked(), item(QStringLiteral("menuToolsLog"))->isChecked());
    // The device picker, cancelled.
    const qm::DeviceSelectRunner previous =
        qm::setDeviceSelectRunner([](qm::DeviceSelect& picker) { picker.reject(); });
    EXPECT_EQ(host.getDevice(0), QString());
    qm::setDeviceSelectRunner(previous);
    form.reset();
    EXPECT_THROW(qm::windowHost(), qm::QmError) << "the host goes with the main window";
}

}  // namespace
