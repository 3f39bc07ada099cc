#include "bus/BusJob.h"

#include "frame/Language.h"
#include "frame/QmError.h"

namespace qm {

BusJob& BusJob::operator=(BusJob&& other) noexcept {
    if (this != &other) {
        release();
        guard_ = std::exchange(other.guard_, nullptr);
    }
    return *this;
}

void BusJob::release() {
    if (guard_) guard_->held_ = false;
    guard_ = nullptr;
}

BusJob BusJobGuard::begin() {
    if (held_)
        throw QmError(err::errBusJobRunning, LoadResString(errorTextId(err::errBusJobRunning)),
                      QStringLiteral("beginBusJob."));
    held_ = true;
    BusJob hold(this);
    if (onJobStart_) onJobStart_();
    return hold;
}

BusJob BusJobGuard::tryTurn() {
    if (held_) return {};
    held_ = true;
    return BusJob(this);
}

}  // namespace qm
