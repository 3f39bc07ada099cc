#include "frame/core/ShellHooks.h"

#include <cstdlib>
#include <exception>
#include <utility>

namespace qm {

namespace {
ShellHooks* g_hooks = nullptr;
ErrorReportSender* g_reportSender = nullptr;
}  // namespace

void ShellHooks::endProgram(int exitCode) { std::_Exit(exitCode); }

ShellHooks& shellHooks() {
    static ShellHooks defaults;
    return g_hooks ? *g_hooks : defaults;
}

ShellHooks* setShellHooks(ShellHooks* hooks) { return std::exchange(g_hooks, hooks); }

ErrorReportSender* errorReportSender() { return g_reportSender; }

ErrorReportSender* setErrorReportSender(ErrorReportSender* sender) { return std::exchange(g_reportSender, sender); }

void StatusReady() { shellHooks().statusReady(); }

QList<QByteArray> ReceiveMsgStackCopy() {
    try {
        return shellHooks().receiveMsgStack();
    } catch (const std::exception&) {
        return {};  // a stack that cannot be read counts as empty; the error being shown matters more
    }
}

}  // namespace qm
