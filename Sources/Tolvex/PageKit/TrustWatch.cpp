#include "PageKit/TrustWatch.hpp"

#include <utility>

namespace tolvex {

TrustWatch::TrustWatch(std::function<bool()> isTrusted, std::function<void()> requestTrust,
                       std::shared_ptr<MainQueue> queue, Clock& clock)
    : isTrusted_(std::move(isTrusted)),
      requestTrust_(std::move(requestTrust)),
      queue_(std::move(queue)),
      clock_(clock),
      trusted_(isTrusted_()) {}

TrustWatch::~TrustWatch() = default;

void TrustWatch::start() {
    const std::weak_ptr<const bool> alive = alive_;
    watch_ =
        Task<void>::spawn([this, alive, isTrusted = isTrusted_, queue = queue_, &clock = clock_](std::stop_token stop) {
            while (!stop.stop_requested()) {
                const bool now = isTrusted();
                queue->post([this, alive, now] {
                    if (!alive.expired()) seen(now);
                });
                if (!clock.waitUntil(clock.now() + interval, stop)) break;
            }
        });
}

void TrustWatch::seen(bool now) {
    if (now && !trusted_) {
        setJustGranted(true);
        const std::weak_ptr<const bool> alive = alive_;
        reset_ = Task<void>::spawn([this, alive, queue = queue_, &clock = clock_](std::stop_token stop) {
            clock.waitUntil(clock.now() + confirmation, stop);
            queue->post([this, alive] {
                if (!alive.expired()) setJustGranted(false);
            });
        });
    }
    if (now != trusted_) {
        trusted_ = now;
        Q_EMIT changed();
    }
}

void TrustWatch::grant() {
    requestTrust_();
    const bool now = isTrusted_();
    if (now == trusted_) return;
    trusted_ = now;
    Q_EMIT changed();
}

void TrustWatch::setJustGranted(bool granted) {
    if (granted == justGranted_) return;
    justGranted_ = granted;
    Q_EMIT changed();
}

}  // namespace tolvex
