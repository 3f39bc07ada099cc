// The one-instance window helper: one window per type, created on first use, registered under its name, owned
// by the main window, bounds kept, texts loaded, requester handed over, errors of handlers ending in the box.
#include "bus/BusRequester.h"
#include "support/EventWait.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/widgets/OneInstanceWindow.h"
#include "frame/core/Settings.h"
#include "frame/widgets/Twips.h"
#include "frame/widgets/WindowQueries.h"
#include "frame/widgets/WindowRegistry.h"

#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"
#include "support/RecordingRequester.h"
#include "support/SettingsSandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>

using namespace qm;

namespace {

using qmtest::processDeletes;

// A window without constructor arguments of its own that also reloads its texts, used to test
// creation, bounds, caption and handler errors.
class SampleWindow : public OneInstanceWindow<SampleWindow, QWidget>, public LanguageAware {
public:
    static constexpr const char* kWindowName = "Sample";
    static constexpr bool kKeepsBounds = true;
    // Counts constructions across all instances, so a second build shows even if the new window
    // got the old address. The fixture sets it back to 0.
    static inline int built = 0;

    QStringList languagesLoaded;
    void loadLngResource(const QString& languageCode) override {
        languagesLoaded.append(languageCode);
        setWindowTitle(captionFromMenu(QString::fromUtf8("&Sample Coding…")));
    }
    // Raises inside handle, so the error has to end in the common box and not leave this call.
    void failingHandler() { handle(u"Cmd_Read_Click", [] { raiseError(err::Overflow); }); }

private:
    // The constructor is private, so outside code gets a window only through instance(); the base
    // needs this friendship to call it.
    friend class OneInstanceWindow<SampleWindow, QWidget>;
    explicit SampleWindow(QWidget* owner) : OneInstanceWindow(owner, Qt::Window) { ++built; }
};

// A window whose constructor takes a bus requester and an argument from the caller; instance()
// receives only the latter.
class DeviceWindow : public OneInstanceWindow<DeviceWindow, QWidget> {
public:
    static constexpr const char* kWindowName = "Device";
    static constexpr bool kKeepsBounds = false;
    BusRequester& link;
    int address;

private:
    friend class OneInstanceWindow<DeviceWindow, QWidget>;
    DeviceWindow(QWidget* owner, BusRequester& requester, int device)
        : OneInstanceWindow(owner, Qt::Window), link(requester), address(device) {}
};

class OneInstance : public ::testing::Test {
protected:
    // The icon must not be null, or comparing the windows' icon keys would prove little.
    OneInstance() {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        main_.setWindowIcon(QIcon(pixmap));
        setMainWindow(&main_);
        SampleWindow::built = 0;
    }
    // Deletes the windows while main_, their parent, still exists; deleting null is harmless where
    // a test built none. Clearing both globals keeps the next test from seeing pointers to a
    // destroyed main window or requester.
    ~OneInstance() override {
        delete SampleWindow::loaded();
        delete DeviceWindow::loaded();
        setMainWindow(nullptr);
        setWindowRequester(nullptr);
    }
    const qmtest::SettingsSandbox settings_;
    QWidget main_;
};

}  // namespace

TEST_F(OneInstance, IsCreatedOnceOwnedByTheMainWindowAndRegisteredUnderItsName) {
    EXPECT_EQ(SampleWindow::loaded(), nullptr);
    SampleWindow* w = SampleWindow::instance();
    EXPECT_EQ(SampleWindow::instance(), w);
    EXPECT_EQ(SampleWindow::built, 1);
    EXPECT_EQ(SampleWindow::loaded(), w);
    EXPECT_EQ(FindLoadedWindow("Sample"), w);
    EXPECT_EQ(w->objectName(), "Sample");
    // A top-level window of its own, owned by the main window: no MDI child, no task-bar entry of its own.
    EXPECT_EQ(w->parentWidget(), &main_);
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->windowIcon().cacheKey(), main_.windowIcon().cacheKey());
    EXPECT_EQ(w->languagesLoaded, QStringList{app::CurrentLanguage}) << "texts loaded once, at the load";
}

TEST_F(OneInstance, CaptionIsTheMenuCaptionWithoutItsMarks) {
    EXPECT_EQ(SampleWindow::instance()->windowTitle(), "Sample Coding");
    EXPECT_EQ(captionFromMenu("Save &As"), "Save As");
}

TEST_F(OneInstance, ClosingUnloadsAtOnceAndTheNextUseBuildsANewWindow) {
    SampleWindow::instance()->close();
    // The window counts as unloaded as soon as close() returns, before the pending deletions are
    // processed at the end of the test.
    EXPECT_EQ(SampleWindow::loaded(), nullptr);
    EXPECT_EQ(FindLoadedWindow("Sample"), nullptr);
    SampleWindow::instance();
    EXPECT_EQ(SampleWindow::built, 2);
    processDeletes();
}

TEST_F(OneInstance, BoundsAreRestoredAtTheLoadAndSavedAtTheClose) {
    // The stored order is top, left, height, width, in twips: 1500 and 3000 give the position
    // (3000, 1500), then 3000 is the height and 9000 the width.
    SaveSetting("AppWindowBoundsSample", "1500,3000,3000,9000,0");
    SampleWindow* w = SampleWindow::instance();
    EXPECT_EQ(w->pos(), QPoint(twipsToPixelsX(3000), twipsToPixelsY(1500)));
    EXPECT_EQ(w->size(), twipsToPixels(9000, 3000));

    w->move(twipsToPixelsX(4500), twipsToPixelsY(600));
    w->close();
    const QStringList saved = GetSetting("AppWindowBoundsSample", QString()).split(',');
    ASSERT_EQ(saved.size(), 5);
    // The window holds whole pixels, so 600 twips are expected back only after the same rounding
    // to pixels and back.
    EXPECT_EQ(saved[0].toInt(), pixelsToTwipsY(twipsToPixelsY(600)));
    EXPECT_EQ(saved[1].toInt(), pixelsToTwipsX(twipsToPixelsX(4500)));
    processDeletes();
}

TEST_F(OneInstance, TheRequesterIsHandedToAWindowThatTalksToTheBus) {
    // The failed call must leave nothing behind, so that a later call with a requester can still
    // build the window.
    EXPECT_THROW(DeviceWindow::instance(0x68), QmError) << "no requester installed";
    EXPECT_EQ(DeviceWindow::loaded(), nullptr);
    qmtest::RecordingRequester link;
    setWindowRequester(&link);
    DeviceWindow* w = DeviceWindow::instance(0x68);
    EXPECT_EQ(&w->link, &link);
    EXPECT_EQ(w->address, 0x68);
    // The existing window is returned, so 0x80 is ignored and the address stays 0x68.
    EXPECT_EQ(DeviceWindow::instance(0x80)->address, 0x68) << "arguments count only when the window is built";
}

TEST_F(OneInstance, AHandlersErrorEndsInTheCommonBoxNamingTheHandler) {
    qmtest::RecordingDialogs dialogs;
    qmtest::RecordingLogSink log;
    // Overflow may offer the report; the queued No ends the box without sending one.
    dialogs.answers.enqueue(ResultNo);  // no error report
    SampleWindow::instance()->failingHandler();
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_FALSE(log.lines.isEmpty());
    EXPECT_TRUE(log.lines[0].contains("Cmd_Read_Click")) << log.lines[0].toStdString();
}
