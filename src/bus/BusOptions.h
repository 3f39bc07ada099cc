#pragma once
// What the bus core needs of the running program's state, handed in as a value: bus/ reads no window's state.
namespace qm {

namespace app {
// The bus protocol: 0 Auto (not yet known, frames built in I/K form), 1 I/K-bus, 2 D-Bus.
enum BusProtocolValue : int { ProtocolAuto = 0, ProtocolIK = 1, ProtocolDBus = 2 };
}  // namespace app

struct BusOptions {
    int protocol = app::ProtocolAuto;  // the form frames are built in
    bool e31 = false;                  // the E31 dialect names devices and messages
    bool expertMode = false;           // diagnostic data decoded in detail
    bool k1200Open = false;            // the K1200 emulator's window is open: its button names are used
};

}  // namespace qm
