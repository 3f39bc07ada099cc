/*
 * Calls the optional callbacks of one shared ShellHooks object; an unset one does nothing or gives
 * an empty list.
 */
#include "frame/ShellHooks.h"

namespace qm {

ShellHooks& shellHooks() {
    static ShellHooks hooks;
    return hooks;
}

void StatusReady() {
    if (shellHooks().statusReady) shellHooks().statusReady();
}

QList<QByteArray> ReceiveMsgStackCopy() {
    return shellHooks().receiveMsgStack ? shellHooks().receiveMsgStack() : QList<QByteArray>();
}

}  // namespace qm
