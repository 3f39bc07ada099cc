#include "frame/core/ShellHooks.h"

#include <exception>

namespace qm {

ShellHooks& shellHooks() {
    static ShellHooks hooks;
    return hooks;
}

void StatusReady() {
    if (shellHooks().statusReady) shellHooks().statusReady();
}

QList<QByteArray> ReceiveMsgStackCopy() {
    if (!shellHooks().receiveMsgStack) return {};
    try {
        return shellHooks().receiveMsgStack();
    } catch (const std::exception&) {
        return {};  // a stack that cannot be read counts as empty; the error being shown matters more
    }
}

}  // namespace qm
