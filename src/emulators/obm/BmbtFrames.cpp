/*
 * Builds the frames the monitor sends as plain values, without sending anything or keeping state:
 * a builder chooses addresses and data bytes, and buildFrame wraps the result as a serial packet
 * for the given protocol.
 */
#include "emulators/obm/BmbtFrames.h"

#include "bus/Frame.h"

namespace qm::obm {

namespace {
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (const int v : values) out.append(char(quint8(v)));
    return out;
}
}  // namespace

MonitorFrame keyFrame(quint8 code, KeyPhase phase) {
    // The phase goes into the top bits of the code: MENU 0x34 is sent as 0x34 on press, 0x74 when
    // held long and 0xB4 on release. The tests below depend on their order: SELECT and INFO leave
    // before the long-press test, so their long press keeps command 0x47, while a long MENU goes
    // to the radio.
    const int offset = phase == KeyPhase::Press ? 0 : phase == KeyPhase::Release ? 0x80 : 0x40;
    const quint8 value = quint8(code + offset);
    if (code == key::Select || code == key::Info) return {dev::kBoardMonitor, dev::kLocal, bytes({0x47, 0x00, value})};
    if (phase == KeyPhase::Long) return {dev::kBoardMonitor, dev::kRadio, bytes({0x48, value})};
    if (code == key::Menu) return {dev::kBoardMonitor, dev::kLocal, bytes({0x48, value})};
    return {dev::kBoardMonitor, dev::kGt, bytes({0x48, value})};
}

MonitorFrame knobFrame(int index) { return {dev::kBoardMonitor, dev::kGt, bytes({0x49, index == 1 ? 0x81 : 0x01})}; }

MonitorFrame volumeFrame(int index) {
    return {dev::kBoardMonitor, dev::kRadio, bytes({0x32, index == 1 ? 0x11 : 0x10})};
}

MonitorFrame statusRequest(quint8 device) { return {dev::kBoardMonitor, device, bytes({0x01})}; }

MonitorFrame statusReady(quint8 requester, bool afterReset) {
    return {dev::kBoardMonitor, requester, bytes({0x02, afterReset ? 0x01 : 0x30})};
}

MonitorFrame tapeStatusNoTape(quint8 requester) { return {dev::kBoardMonitor, requester, bytes({0x4B, 0x05})}; }

MonitorFrame monitorCommand(bool on) { return {dev::kGt, dev::kBoardMonitor, bytes({0x4F, on ? 0x10 : 0x00})}; }

QByteArray buildFrame(const MonitorFrame& frame, int protocol) {
    return buildSerialPacket(frame.sender, frame.receiver, frame.data, protocol);
}

}  // namespace qm::obm
