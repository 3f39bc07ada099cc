#pragma once
// Key codes and the modifier mask in the form the program's key handlers compare them: the grid reports its
// mouse events with the mask, the viewer window and the main window compare keys with the codes.
#include <Qt>

namespace qm::keys {

constexpr int ShiftMask = 1;
constexpr int CtrlMask = 2;
constexpr int AltMask = 4;

constexpr int Space = 32;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Insert = 45;
constexpr int W = 87;
constexpr int Apps = 93;  // the context-menu key
constexpr int F4 = 115;
constexpr int F5 = 116;
constexpr int F10 = 121;
constexpr int F12 = 123;

// The key code of a Qt key (0 for keys without one) and the mask of Qt modifiers.
int keyCodeOf(int qtKey);
int shiftMaskOf(Qt::KeyboardModifiers modifiers);

}  // namespace qm::keys
