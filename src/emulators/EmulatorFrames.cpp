/*
 * Turns a key, speed, ignition or status event into one complete serial packet. Each public
 * builder picks the sender, receiver and data bytes and hands them to frame(), which packs them
 * through buildSerialPacket(). Keys with a long press also take an offset from phaseOffset().
 * Nothing is kept between calls, so their order does not matter here.
 */
#include "emulators/EmulatorFrames.h"

#include "bus/DeviceAddresses.h"
#include "bus/Frame.h"

#include <algorithm>

namespace qm::emu {

namespace {
// Takes ints so that builders can add offsets without casts, then keeps the low 8 bits of each:
// 128 + 0x20 goes out as A0, while 300 would go out as 2C.
QByteArray frame(quint8 sender, quint8 receiver, std::initializer_list<int> data, int protocol) {
    QByteArray bytes;
    for (const int b : data) bytes.append(char(quint8(b)));
    return buildSerialPacket(sender, receiver, bytes, protocol);
}

int phaseOffset(KeyPhase phase, int longOffset, int releaseOffset) {
    switch (phase) {
    case KeyPhase::Press: return 0;
    case KeyPhase::Long: return longOffset;
    case KeyPhase::Release: return releaseOffset;
    }
    // Reached only for a value outside the three enumerators, which then counts as a press.
    return 0;
}
}  // namespace

QByteArray statusReady(quint8 sender, quint8 receiver, bool afterReset, int protocol) {
    return frame(sender, receiver, {0x02, afterReset ? 0x01 : 0x30}, protocol);
}

QByteArray statusRequest(quint8 sender, quint8 device, int protocol) { return frame(sender, device, {0x01}, protocol); }

QByteArray k1200Button(quint8 sender, int code, KeyPhase phase, int protocol) {
    const quint8 from = phase == KeyPhase::Long ? dev::kCluster : sender;
    // Code 9 gives 09 for the press, 29 for the long press and 49 for the release.
    return frame(from, dev::kRadio, {0x31, 0x00, 0x00, code + phaseOffset(phase, 0x20, 0x40)}, protocol);
}

QByteArray k1200Speed(int v, int protocol) {
    return frame(dev::kCluster, dev::kGlobal, {0x18, std::clamp(v, 0, 255), 0x00}, protocol);
}

QByteArray k1200Ignition(bool on, int protocol) {
    return frame(dev::kCluster, dev::kGlobal, {0x11, on ? 0x03 : 0x00}, protocol);
}

QByteArray checkControlButton(int code, bool released, int protocol) {
    return frame(dev::kCluster, dev::kLocal, {0x57, code + (released ? 0x40 : 0x00)}, protocol);
}

QByteArray wheelButton(int code, KeyPhase phase, int protocol) {
    const quint8 to = code == 128 ? dev::kTelephone : dev::kRadio;
    // Button 128 sends 80, 90 and A0 through the three phases, button 1 sends 01, 11 and 21.
    return frame(dev::kSteeringWheel, to, {0x3B, code + phaseOffset(phase, 0x10, 0x20)}, protocol);
}

QByteArray wheelVolume(int code, int protocol) {
    return frame(dev::kSteeringWheel, dev::kRadio, {0x32, code}, protocol);
}

QByteArray wheelAuc(bool pressed, int protocol) {
    return frame(dev::kSteeringWheel, dev::kClimate, {0x3A, pressed ? 1 : 0}, protocol);
}

QByteArray midKey(quint8 sender, int key, KeyPhase phase, int protocol) {
    const quint8 to = phase == KeyPhase::Long ? dev::kRadio : dev::kCluster;
    return frame(sender, to, {0x31, 0x01, 0x20, key + phaseOffset(phase, 0x20, 0x40)}, protocol);
}

QByteArray midVolume(quint8 sender, int index, int protocol) {
    return frame(sender, dev::kRadio, {0x32, 0x10 + index}, protocol);
}

}  // namespace qm::emu
