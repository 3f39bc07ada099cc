/*
 * Plays a bus interface on the master end of a pseudo-terminal. One thread sleeps in poll until
 * the program writes, a queued reply falls due or another thread wakes it through an eventfd. What
 * it reads is sorted under lock_ into an echo, replies for now and replies for later; the bytes
 * are written only once lock_ is let go, so a slow write does not hold up callers that need the
 * state. Locks nest in one direction: lock_, then writing_, then lineLock_. A second record keeps
 * the order of the line for tests to question.
 */
#include "support/PtyBus.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace qmtest {

PtyBus::PtyBus() {
    clock_.start();
    char name[256] = {};
    int master = -1;
    if (openpty(&master, &slave_, name, nullptr, nullptr) != 0) {
        slave_ = -1;
        return;
    }
    slavePath_ = QString::fromLocal8Bit(name);
    const QString link = portDir_.filePath(QStringLiteral("ttyPty"));
    // Falls back to the slave's own path when the temporary directory or the link cannot be made.
    portPath_ = portDir_.isValid() && QFile::link(slavePath_, link) ? link : slavePath_;
    // Raw on both ends until the program sets its own line settings; the slave end stays open here so the
    // master never sees a hang-up between the program's openings.
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    // readMaster() reads until nothing is left, so a blocking master would hold the thread there
    // and no reply would go out on time.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    master_ = master;
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Started last, because run() uses the descriptors and the clock set up above.
    thread_ = std::thread([this] { run(); });
}

PtyBus::~PtyBus() {
    if (thread_.joinable()) {
        {
            const std::lock_guard lock(lock_);
            stopping_ = true;
        }
        // The thread may be in poll without a timeout; unless woken it would not see stopping_ and
        // the join would hang. The descriptors are closed only after the join, since the thread
        // still uses them.
        wake();
        thread_.join();
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    if (wake_ >= 0) ::close(wake_);
    // The thread has ended: the line is whole.
    if (::testing::Test::HasFailure() && !line_.empty()) {
        std::printf("The line as the bus carried it:\n%s", lineAsCarried().c_str());
        std::fflush(stdout);
    }
}

void PtyBus::wake() const {
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void PtyBus::run() {
    for (;;) {
        int timeout = -1;
        bool readable = false;
        {
            const std::lock_guard lock(lock_);
            if (stopping_) break;
            if (hangUpAsked_) {
                {
                    // The thread that polls and reads the master also closes it, so the descriptor
                    // does not vanish during its own poll or read. Holding writing_ keeps a send()
                    // on another thread from writing to a closed or reused number.
                    const std::lock_guard writing(writing_);
                    ::close(master_);
                    master_ = -1;
                }
                hangUpAsked_ = false;
                hungUp_.notify_all();
            }
            // With a reply due at 120 and the clock at 100 poll waits 20 ms; an overdue reply
            // gives 0, and an empty queue leaves -1, which waits for an event.
            if (!due_.empty()) timeout = int(std::max<qint64>(0, due_.begin()->first - clock_.elapsed()));
            readable = readable_ && master_ >= 0;
        }
        pollfd fds[2] = {{wake_, POLLIN, 0}, {master_, POLLIN, 0}};
        // Once the master is unreadable only the eventfd is polled; otherwise poll would return at
        // once on every turn and the loop would spin.
        if (::poll(fds, readable ? 2 : 1, timeout) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            // One read resets the eventfd's counter, so several wakes before it collapse into one
            // turn.
            quint64 drained = 0;
            [[maybe_unused]] const ssize_t n = ::read(wake_, &drained, sizeof drained);
        }
        quint64 asked = 0;
        {
            // Taken before the read: a ticket handed out while the read is under way may concern
            // bytes it missed, so it is confirmed only on the next turn.
            const std::lock_guard lock(lock_);
            asked = readsAsked_;
        }
        // Read on every turn, not only when poll says so: a caller of catchUp() waits for this read.
        const bool open = !readable || readMaster();
        {
            const std::lock_guard lock(lock_);
            readable_ = readable_ && open;
            readsDone_ = asked;
        }
        caughtUp_.notify_all();
        sendDue();
    }
    // Releases callers still waiting in catchUp(), whose tickets will not be served any more.
    const std::lock_guard lock(lock_);
    readable_ = false;
    caughtUp_.notify_all();
}

void PtyBus::catchUp() const {
    // Takes a ticket and waits until a read begun after it is done. The wait lets go of lock_,
    // which the thread needs to get there. Callers must not hold lock_ themselves, as the mutex is
    // not recursive.
    std::unique_lock lock(lock_);
    if (!readable_ || master_ < 0) return;
    const quint64 ticket = ++readsAsked_;
    wake();
    // Bounded only against a thread stuck in a write to a program that does not read.
    caughtUp_.wait_for(lock, std::chrono::seconds(2), [&] { return readsDone_ >= ticket || !readable_; });
}

bool PtyBus::readMaster() {
    QByteArray bytes;
    char buf[4096];
    bool open = true;
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            bytes.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means drained but still open; end of file or another error means the master can
        // no longer be read.
        open = n < 0 && errno == EAGAIN;
        break;
    }
    if (!bytes.isEmpty()) onFrame(bytes);
    return open;
}

void PtyBus::onFrame(const QByteArray& bytes) {
    carried(Carried::Written, bytes);
    std::vector<std::pair<QByteArray, bool>> writes;
    {
        const std::lock_guard lock(lock_);
        const qint64 now = clock_.elapsed();
        const auto releaseHeld = [&](bool beforeEcho, const std::vector<Held>& held) {
            for (const Held& h : held)
                if (h.beforeEcho == beforeEcho) releaseInSenderOrder(h.out, now);
        };
        // What was held for this frame; what the frame itself arms waits for the next one.
        std::vector<Held> held;
        // Swapping empties the list first, so a repeat armed while these are released lands in the
        // fresh list and waits for the next frame.
        held.swap(onNextFrame_);
        releaseHeld(true, held);
        if (echo_) sending_.emplace_back(bytes, true);
        releaseHeld(false, held);

        written_.append(bytes);
        pending_.append(bytes);
        for (qsizetype i = 0; i < answers_.size(); ++i) {
            Entry& e = answers_[i];
            if (e.reply.times == 0) continue;
            const qsizetype at = pending_.indexOf(e.request);
            if (at < 0) continue;
            // Drops the request and everything before it: with AA BB CC DD pending and a request
            // of BB CC, only DD stays to be matched.
            pending_.remove(0, at + e.request.size());
            if (e.reply.times > 0) --e.reply.times;
            queueReply(e.reply, now);
            i = -1;  // look again from the first entry
        }
        if (responder_) {
            unanswered_.append(bytes);
            // The second byte counts the bytes after it, so a value of 4 makes a frame of 6. An
            // incomplete frame stays for the next write, and one write may hold several frames.
            while (unanswered_.size() >= 2 && unanswered_.size() >= quint8(unanswered_[1]) + 2) {
                const qsizetype length = quint8(unanswered_[1]) + 2;
                const QByteArray frame = unanswered_.left(length);
                unanswered_.remove(0, length);
                for (const Reply& r : responder_(frame)) queueReply(r, now);
            }
        }
        writes.swap(sending_);
    }
    for (const auto& [w, echo] : writes) writeMaster(w, echo ? Carried::Echo : Carried::Sent);
}

void PtyBus::queueReply(const Reply& r, qint64 now) {
    // An empty reply still uses up its request. It must stop here, because the ordering below
    // reads the sender from the first byte.
    if (r.bytes.isEmpty()) return;
    const Outgoing reply{.bytes = r.bytes,
                         .then = r.repeat,
                         .thenAfterMs = r.repeatAfterMs,
                         .before = r.before ? r.before() : QByteArray()};
    switch (r.when) {
    case ReplyWhen::AfterMs: queueInSenderOrder(now + r.delayMs, reply); break;
    case ReplyWhen::RightAfterEcho: releaseInSenderOrder(reply, now); break;
    case ReplyWhen::AfterNextEcho: onNextFrame_.push_back(Held{reply, false}); break;
    }
}

void PtyBus::sendDue() {
    std::vector<std::pair<QByteArray, bool>> writes;
    {
        const std::lock_guard lock(lock_);
        const qint64 now = clock_.elapsed();
        while (!due_.empty() && due_.begin()->first <= now) {
            const auto first = due_.begin();
            const qint64 at = first->first;
            // Copied because the erase destroys the entry. The repeat counts from the due time,
            // not from now: due at 100, sent at 130 and repeated after 50, it comes at 150.
            const Outgoing out = first->second;
            due_.erase(first);
            release(out, at);
        }
        writes.swap(sending_);
    }
    for (const auto& [w, echo] : writes) writeMaster(w, echo ? Carried::Echo : Carried::Sent);
}

void PtyBus::release(const Outgoing& out, qint64 at) {
    if (!out.before.isEmpty()) sending_.emplace_back(out.before, false);
    sending_.emplace_back(out.bytes, false);
    // Carries neither a further repeat nor the frame before it, so a reply is repeated once at
    // most.
    const Outgoing repeat{.bytes = out.bytes, .repeat = true};
    switch (out.then) {
    case RepeatWhen::Never: break;
    case RepeatWhen::AfterMs: due_.emplace(at + out.thenAfterMs, repeat); break;
    case RepeatWhen::BeforeNextEcho: onNextFrame_.push_back(Held{repeat, true}); break;
    case RepeatWhen::AfterNextEcho: onNextFrame_.push_back(Held{repeat, false}); break;
    }
}

qint64 PtyBus::queueInSenderOrder(qint64 due, const Outgoing& out) {
    qint64& last = lastDue_[quint8(out.bytes[0])];
    // With the sender's last reply due at 100, one asked for 90 moves to 101, while one asked for
    // 200 stays at 200.
    due = last = std::max(due, last + 1);
    due_.emplace(due, out);
    return due;
}

void PtyBus::releaseInSenderOrder(const Outgoing& out, qint64 now) {
    if (out.repeat) {
        release(out, now);
        return;
    }
    const quint8 sender = quint8(out.bytes[0]);
    // Queued repeats are left out, since they must not hold back the sender's later replies.
    const bool queued = std::any_of(due_.begin(), due_.end(), [sender](const auto& d) {
        return !d.second.repeat && quint8(d.second.bytes[0]) == sender;
    });
    if (queued) {
        queueInSenderOrder(now, out);
        return;
    }
    qint64& last = lastDue_[sender];
    // Remembers this moment so that what the sender queues next falls due after it.
    last = std::max(last, now);
    release(out, now);
}

void PtyBus::send(const QByteArray& bytes) { writeMaster(bytes); }

// Writes the whole piece, retrying every millisecond while the terminal is full. writing_ is held
// until the piece is recorded, so pieces neither mix nor get logged in another order than they
// went out. Only the bytes that really went out are recorded.
void PtyBus::writeMaster(const QByteArray& bytes, Carried by) {
    const std::lock_guard lock(writing_);
    if (master_ < 0) return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            usleep(1000);
            continue;
        }
        if (n <= 0) break;
        done += n;
    }
    if (done > 0) carried(by, bytes.left(done));
}

void PtyBus::carried(Carried by, const QByteArray& bytes) {
    const qint64 at = clock_.elapsed();
    const std::lock_guard lock(lineLock_);
    line_.push_back(OnTheLine{by, bytes, at});
}

std::string PtyBus::lineAsCarried() const {
    // A long line (a capture played to the program) is cut to its last pieces, and a long piece to its start.
    constexpr std::size_t kPiecesShown = 2000;
    constexpr qsizetype kBytesShown = 64;
    std::vector<OnTheLine> line;
    {
        const std::lock_guard lock(lineLock_);
        line = line_;
    }
    std::string out;
    if (line.size() > kPiecesShown)
        out += "  (" + std::to_string(line.size() - kPiecesShown) + " earlier pieces left out)\n";
    // With 2500 pieces the loop starts at index 500 and shows the last 2000.
    for (std::size_t i = line.size() > kPiecesShown ? line.size() - kPiecesShown : 0; i < line.size(); ++i) {
        const OnTheLine& piece = line[i];
        const char* by = piece.by == Carried::Written ? "program" : piece.by == Carried::Echo ? "echo   " : "device ";
        char when[32];
        std::snprintf(when, sizeof when, "%8lld ms  ", static_cast<long long>(piece.atMs));
        out += when;
        out += by;
        out += "  ";
        out += piece.bytes.left(kBytesShown).toHex(' ').toUpper().toStdString();
        if (piece.bytes.size() > kBytesShown) out += " ... (" + std::to_string(piece.bytes.size()) + " bytes)";
        out += '\n';
    }
    return out;
}

bool PtyBus::sentAfterTheEchoOf(const QByteArray& frame, quint8 sender) const {
    catchUp();
    const std::lock_guard lock(lineLock_);
    auto at = std::find_if(line_.begin(), line_.end(),
                           [&](const OnTheLine& b) { return b.by == Carried::Written && b.bytes.contains(frame); });
    if (at == line_.end()) return false;
    // Its echo, unless the interface echoes nothing: then the write's own place.
    const auto echo = std::find_if(at, line_.end(), [](const OnTheLine& b) { return b.by == Carried::Echo; });
    if (echo != line_.end()) at = echo;
    // Stops at the next echo, which belongs to a later write; without an echo the search runs to
    // the end of the line.
    for (++at; at != line_.end() && at->by != Carried::Echo; ++at)
        if (at->by == Carried::Sent && !at->bytes.isEmpty() && quint8(at->bytes[0]) == sender) return true;
    return false;
}

void PtyBus::respond(Responder responder) {
    const std::lock_guard lock(lock_);
    responder_ = std::move(responder);
    // A partial frame left from before would shift the length byte for the new responder.
    unanswered_.clear();
}

void PtyBus::answer(const QByteArray& request, const Reply& reply) {
    const std::lock_guard lock(lock_);
    // Bytes still unmatched in pending_ can match this entry too, but only when the program writes
    // again.
    answers_.append(Entry{request, reply});
}

void PtyBus::answer(const QByteArray& request, const QByteArray& reply, int delayMs, int times, int repeatAfterMs) {
    answer(request, Reply{.bytes = reply,
                          .delayMs = delayMs,
                          .times = times,
                          .repeat = repeatAfterMs >= 0 ? RepeatWhen::AfterMs : RepeatWhen::Never,
                          .repeatAfterMs = repeatAfterMs});
}

void PtyBus::sendLater(const QByteArray& bytes, int delayMs) {
    if (bytes.isEmpty()) return;
    {
        const std::lock_guard lock(lock_);
        queueInSenderOrder(clock_.elapsed() + delayMs, Outgoing{bytes});
    }
    // The thread may be sleeping towards a later due time, or without one, and has to work out its
    // timeout anew.
    wake();
}

QByteArray PtyBus::written() const {
    catchUp();
    const std::lock_guard lock(lock_);
    return written_;
}

int PtyBus::timesWritten(const QByteArray& frame) const {
    catchUp();
    const std::lock_guard lock(lock_);
    return int(written_.count(frame));
}

bool PtyBus::repliesDue() {
    const std::lock_guard lock(lock_);
    return !due_.empty();
}

void PtyBus::hangUp() {
    std::unique_lock lock(lock_);
    if (!thread_.joinable() || master_ < 0) return;
    hangUpAsked_ = true;
    wake();
    // Waiting lets go of lock_, which the thread needs to carry out the close.
    hungUp_.wait(lock, [this] { return master_ < 0; });
}

QString PtyBus::lineSettings() const {
    termios t{};
    if (tcgetattr(slave_, &t) != 0) return {};
    const speed_t speed = cfgetospeed(&t);
    const int baud = speed == B9600 ? 9600 : speed == B19200 ? 19200 : speed == B4800 ? 4800 : int(speed);
    return QStringLiteral("%1 baud, %2 stop bits").arg(baud).arg((t.c_cflag & CSTOPB) ? 2 : 1);
}

int PtyBus::heldForTheProgram() const {
    int held = 0;
    return ::ioctl(slave_, FIONREAD, &held) == 0 ? held : -1;
}

}  // namespace qmtest
