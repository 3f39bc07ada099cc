// The frames each emulator window takes, read through a recording frame source: those of its routes while it is
// open, none once it is closed.
#include "EmulatorFixture.h"

#include "emulators/CheckControlWindow.h"
#include "emulators/K1200Window.h"

using namespace qm;
using namespace qmtest;

namespace {

class FrameRoutes : public EmulatorTest {
protected:
    ~FrameRoutes() override {
        delete K1200Window::loaded();
        delete CheckControlWindow::loaded();
    }
    // The frame (sender, receiver, data as hex) in I/K form.
    static QByteArray frameOf(const char* hex) { return HexToBytes(ikFrame(QString::fromLatin1(hex))); }
};

TEST_F(FrameRoutes, EachEmulatorTakesTheFramesOfItsRoutesWhileItIsOpen) {
    struct Window {
        const char* name;
        FrameSlot slot;
        std::function<QWidget*()> open;
    };
    const Window k1200{"K1200", FrameSlot::K1200Emulator, [] { return K1200Window::instance(); }};
    const Window checkControl{"CheckControl", FrameSlot::CheckControlEmulator,
                              [] { return CheckControlWindow::instance(); }};
    struct Case {
        const Window& window;
        const char* frame;  // sender, receiver, data
        bool taken;
    };
    const Case cases[] = {
        {k1200, "68 80 23 40 20 41 42 43", true},   // the radio's text to the cluster
        {k1200, "68 FF 23 40 20 41 42 43", true},   // and to every device
        {k1200, "68 BF 02 01", true},               // the radio's reset, to every device
        {k1200, "68 BF 23 40 20 41 42 43", false},  // a text to another receiver
        {k1200, "3B 80 23 40 20 41 42 43", false},  // from another sender
        {k1200, "68 80 24 01 00", false},           // another command
        {k1200, "68 80 02 01", false},              // a reset to the cluster alone
        {checkControl, "30 80 1A 35 00 41", true},  // a text to the cluster
        {checkControl, "68 30 1A 35 00 41", true},  // to the check-control module, from any sender
        {checkControl, "30 BF 1A 35 00 41", false},
        {checkControl, "80 68 1A 35 00 41", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window.name) + ' ' + c.frame);
        QWidget* window = c.window.open();
        const QList<FrameSlot> takers = link.frames.deliver(frameOf(c.frame));
        EXPECT_EQ(!takers.isEmpty(), c.taken);
        EXPECT_EQ(takers.count(c.window.slot), takers.size()) << "no other slot takes it";
        window->close();
        EXPECT_TRUE(link.frames.deliver(frameOf(c.frame)).isEmpty()) << "a closed window takes nothing";
    }
}

}  // namespace
