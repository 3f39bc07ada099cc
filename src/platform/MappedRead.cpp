/*
 * Turns a SIGBUS raised while a callback reads mapped pages into a false return. runMappedRead
 * installs the process-wide handler once and points a per-thread slot at its own jump buffer;
 * onBusError jumps there, or hands the signal to the earlier action when the slot is null.
 */
#include "platform/MappedRead.h"

#include <mutex>

#include <setjmp.h>
#include <signal.h>

namespace qm::detail {

namespace {

// The innermost mapped read of this thread; the bus error jumps back to its start.
thread_local sigjmp_buf* t_mappedRead = nullptr;
struct sigaction g_previousBusErrorAction;

void onBusError(int signal, siginfo_t* info, void* context) {
    if (sigjmp_buf* const read = t_mappedRead) siglongjmp(*read, 1);
    const struct sigaction& previous = g_previousBusErrorAction;
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
        previous.sa_sigaction(signal, info, context);
    } else if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    } else {
        ::signal(signal, SIG_DFL);  // the faulting read runs again on return, now with the default action
    }
}

void installBusErrorHandler() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previousBusErrorAction);
    });
}

}  // namespace

bool runMappedRead(void (*read)(void*), void* context) {
    installBusErrorHandler();
    sigjmp_buf jump;
    sigjmp_buf* const outer = t_mappedRead;
    // The second argument saves the signal mask: SIGBUS is blocked while the handler runs, and if
    // the jump did not unblock it, a second fault would kill the process.
    if (sigsetjmp(jump, 1) != 0) {
        t_mappedRead = outer;
        return false;
    }
    t_mappedRead = &jump;
    try {
        read(context);
    } catch (...) {
        t_mappedRead = outer;
        throw;
    }
    t_mappedRead = outer;
    return true;
}

// With the slot null a fault goes to the previous action; the returned buffer restores the
// enclosing read.
void* leaveMappedRead() {
    sigjmp_buf* const read = t_mappedRead;
    t_mappedRead = nullptr;
    return read;
}

void returnToMappedRead(void* read) { t_mappedRead = static_cast<sigjmp_buf*>(read); }

}  // namespace qm::detail
