/*
 * Maps Qt's key and modifier values to plain integers: a key by range tests first and a table
 * after them, the modifiers bit by bit.
 */
#include "viewer/KeyCodes.h"

#include <QHash>

namespace qm::keys {

int keyCodeOf(int qtKey) {
    // Letters and digits share their codes; the rest by table.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
    // Qt numbers F1 to F24 in a row, so the offset carries over: F5 gives 112 + 4 = 116, the F5
    // constant.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    // Backtab shares Tab's 9, so only the Shift bit of the mask tells the two apart.
    static const QHash<int, int> table = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},  {Qt::Key_Return, 13},
        {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},
        {Qt::Key_Pause, 19},    {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},  {Qt::Key_Space, Space},
        {Qt::Key_PageUp, PageUp}, {Qt::Key_PageDown, PageDown}, {Qt::Key_End, End}, {Qt::Key_Home, Home},
        {Qt::Key_Left, 37},     {Qt::Key_Up, 38},       {Qt::Key_Right, 39},   {Qt::Key_Down, 40},
        {Qt::Key_Insert, Insert}, {Qt::Key_Delete, 46}, {Qt::Key_Menu, Apps},
    };
    return table.value(qtKey, 0);
}

int shiftMaskOf(Qt::KeyboardModifiers modifiers) {
    // Ctrl with Shift gives 2 | 1 = 3; modifiers other than these three are dropped.
    return (modifiers & Qt::ShiftModifier ? ShiftMask : 0) | (modifiers & Qt::ControlModifier ? CtrlMask : 0) |
           (modifiers & Qt::AltModifier ? AltMask : 0);
}

}  // namespace qm::keys
