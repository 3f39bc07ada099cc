#pragma once
// The frames the small emulator windows send (K1200 radio controller, check-control display, steering-wheel
// buttons, multi-information display), built from sender, receiver and data in the form of the bus protocol. Pure:
// the windows decide when to send, these decide what.
#include "emulators/KeyPhase.h"

#include <QByteArray>

namespace qm::emu {

// Status ready (command 02): 0x01 after a reset, 0x30 otherwise.
QByteArray statusReady(quint8 sender, quint8 receiver, bool afterReset, int protocol);
// Status request (command 01, no data).
QByteArray statusRequest(quint8 sender, quint8 device, int protocol);

// ---- K1200 radio controller ----
// S 06 68 31 00 00 code (+0x40 released); the long press always comes from the cluster (+0x20).
QByteArray k1200Button(quint8 sender, int code, KeyPhase phase, int protocol);
// 80 05 BF 18 v 00; v is kept within 0..255.
QByteArray k1200Speed(int v, int protocol);
// 80 04 BF 11 03 (on) or 00 (off).
QByteArray k1200Ignition(bool on, int protocol);

// ---- Check-control display ----
// 80 04 FF 57 code (+0x40 released).
QByteArray checkControlButton(int code, bool released, int protocol);

// ---- Steering-wheel buttons ----
// 50 04 68|C8 3B code+0x00|0x10|0x20: to the telephone for button 128, else to the radio.
QByteArray wheelButton(int code, KeyPhase phase, int protocol);
// 50 04 68 32 code: volume up (17) or down (16).
QByteArray wheelVolume(int code, int protocol);
// 50 04 5B 3A 01 (pressed) or 00 (released).
QByteArray wheelAuc(bool pressed, int protocol);

// ---- Multi-information display ----
// S 06 80 31 01 20 key (+0x40 released); the long press goes to the radio (+0x20).
QByteArray midKey(quint8 sender, int key, KeyPhase phase, int protocol);
// S 04 68 32 10+index: index 0 volume down, 1 up.
QByteArray midVolume(quint8 sender, int index, int protocol);

}  // namespace qm::emu
