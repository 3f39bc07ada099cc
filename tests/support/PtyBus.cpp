#include "support/PtyBus.h"

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace qmtest {

PtyBus::PtyBus() {
    clock_.start();
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    slavePath_ = QString::fromLocal8Bit(name);
    // Raw on both ends until the program sets its own line settings; the slave end stays open here so the
    // master never sees a hang-up between the program's openings.
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &PtyBus::onReadable);
    replies_ = std::thread([this] { runReplies(); });
}

PtyBus::~PtyBus() {
    if (replies_.joinable()) {
        {
            const std::lock_guard lock(queueLock_);
            stopping_ = true;
        }
        queueChanged_.notify_all();
        replies_.join();
    }
    notifier_.reset();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}

void PtyBus::sendAt(qint64 due, const QByteArray& bytes) {
    {
        const std::lock_guard lock(queueLock_);
        dueReplies_.emplace(due, bytes);
    }
    queueChanged_.notify_all();
}

void PtyBus::runReplies() {
    std::unique_lock lock(queueLock_);
    while (!stopping_) {
        if (dueReplies_.empty()) {
            queueChanged_.wait(lock);
            continue;
        }
        const auto first = dueReplies_.begin();
        const qint64 wait = first->first - clock_.elapsed();
        if (wait > 0) {
            queueChanged_.wait_for(lock, std::chrono::milliseconds(wait));
            continue;
        }
        const QByteArray bytes = first->second;
        dueReplies_.erase(first);
        lock.unlock();
        send(bytes);
        lock.lock();
    }
}

void PtyBus::send(const QByteArray& bytes) {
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
        if (n <= 0) return;
        done += n;
    }
}

void PtyBus::answer(const QByteArray& request, const QByteArray& reply, int delayMs, int times, int repeatAfterMs) {
    answers_.append(Answer{request, reply, delayMs, times, repeatAfterMs});
}

void PtyBus::sendLater(const QByteArray& bytes, int delayMs) {
    if (bytes.isEmpty()) return;
    sendInSenderOrder(clock_.elapsed() + delayMs, bytes);
}

qint64 PtyBus::sendInSenderOrder(qint64 due, const QByteArray& bytes) {
    if (!bytes.isEmpty()) {
        qint64& last = lastReplyDue_[quint8(bytes[0])];
        due = last = std::max(due, last + 1);
    }
    sendAt(due, bytes);
    return due;
}

int PtyBus::timesWritten(const QByteArray& frame) const { return int(written_.count(frame)); }

bool PtyBus::repliesDue() {
    const std::lock_guard lock(queueLock_);
    return !dueReplies_.empty();
}

void PtyBus::hangUp() {
    notifier_.reset();
    const std::lock_guard lock(writing_);
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

QString PtyBus::lineSettings() const {
    termios t{};
    if (tcgetattr(slave_, &t) != 0) return {};
    const speed_t speed = cfgetospeed(&t);
    const int baud = speed == B9600 ? 9600 : speed == B19200 ? 19200 : speed == B4800 ? 4800 : int(speed);
    return QStringLiteral("%1 baud, %2 stop bits").arg(baud).arg((t.c_cflag & CSTOPB) ? 2 : 1);
}

void PtyBus::onReadable() {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        const QByteArray bytes(buf, n);
        written_.append(bytes);
        pending_.append(bytes);
        if (echo_) send(bytes);
    }
    for (qsizetype i = 0; i < answers_.size(); ++i) {
        Answer& a = answers_[i];
        if (a.times == 0) continue;
        const qsizetype at = pending_.indexOf(a.request);
        if (at < 0) continue;
        pending_.remove(0, at + a.request.size());
        if (a.times > 0) --a.times;
        const QByteArray reply = a.reply;
        const qint64 due = sendInSenderOrder(clock_.elapsed() + a.delayMs, reply);
        if (a.repeatAfterMs >= 0 && !reply.isEmpty()) sendInSenderOrder(due + a.repeatAfterMs, reply);
        i = -1;  // look again from the first entry
    }
}

}  // namespace qmtest
