#pragma once
// The three moments of an emulated key, for every emulator: the press, the long press (held for a second), the
// release. Each emulator's frame builders turn them into the device's own codes.
namespace qm {

enum class KeyPhase { Press, Long, Release };

}  // namespace qm
