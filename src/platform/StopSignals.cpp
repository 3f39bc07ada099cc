#include "platform/StopSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace qm {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// All the handler touches: lock-free atomics and the socket's descriptor.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> g_stopWriteFd{-1};
std::atomic<int> g_stopsSeen{0};

const StopSignals* g_stopSignals = nullptr;  // the one object handling them
struct sigaction g_stopPrevious[std::size(kStopSignals)];
bool g_stopHandled[std::size(kStopSignals)] = {};

// Async-signal-safe: one write, or the default handling again and the signal raised anew.
void onStopSignal(int signalNumber) {
    const int savedErrno = errno;
    if (g_stopsSeen.fetch_add(1) == 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t sent = ::send(g_stopWriteFd.load(), &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    } else {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(signalNumber, &fallback, nullptr);
        // Blocked while this handler runs: it ends the program as the handler returns.
        ::raise(signalNumber);
    }
    errno = savedErrno;
}

void restoreStopHandling() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        if (!std::exchange(g_stopHandled[i], false)) continue;
        ::sigaction(kStopSignals[i], &g_stopPrevious[i], nullptr);
    }
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    if (g_stopSignals) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds_) != 0) {
        fds_[0] = fds_[1] = -1;
        return;
    }
    g_stopSignals = this;
    g_stopsSeen = 0;
    g_stopWriteFd = fds_[1];
    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::readSignal);

    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int s : kStopSignals) sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    installed_ = true;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        struct sigaction now {};
        if (::sigaction(kStopSignals[i], nullptr, &now) != 0) {
            installed_ = false;
            break;
        }
        // A signal ignored from the start stays ignored: a program started through nohup keeps running when
        // its terminal goes.
        if (now.sa_handler == SIG_IGN) continue;
        if (::sigaction(kStopSignals[i], &action, &g_stopPrevious[i]) != 0) {
            installed_ = false;
            break;
        }
        g_stopHandled[i] = true;
    }
    if (!installed_) restoreStopHandling();
}

StopSignals::~StopSignals() {
    if (g_stopSignals != this) return;
    restoreStopHandling();
    g_stopWriteFd = -1;
    g_stopSignals = nullptr;
    delete notifier_;
    for (const int fd : fds_)
        if (fd >= 0) ::close(fd);
}

void StopSignals::readSignal() {
    unsigned char byte = 0;
    int first = 0;
    while (::read(fds_[0], &byte, 1) == 1)
        if (first == 0) first = byte;
    // Once only: the handler writes for the first signal alone.
    if (first == 0 || taken_ != 0) return;
    taken_ = first;
    emit stopRequested(taken_);
}

QString StopSignals::name(int signalNumber) {
    switch (signalNumber) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal %1").arg(signalNumber);
    }
}

}  // namespace qm
