/*
 * Plays prepared samples into the dictation service chunk by chunk at a set pace, then stops and
 * finishes the dictation. The service's insert callback is swapped for the run and put back at the
 * end. Between steps the run stays alive through the shared pointer in the pending callback.
 */
#include "Dictation/DemoDictation.hpp"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <span>

#include "Dictation/DictationService.hpp"

namespace tolvex {

DemoDictation::DemoDictation(DictationService& service, std::vector<float> samples, double pace, WaitUntil wait)
    : service_(service), samples_(std::move(samples)), pace_(pace), wait_(std::move(wait)) {}

void DemoDictation::dictate(DictationService& service, std::vector<float> samples,
                            std::optional<std::int32_t> pasteInto, std::function<void(const std::string& text)> insert,
                            std::function<void()> done, double pace, WaitUntil wait) {
    auto run = std::make_shared<DemoDictation>(service, std::move(samples), pace, std::move(wait));
    run->kept_ = std::exchange(service.insertIntoMainWindow, std::move(insert));
    run->done_ = std::move(done);
    service.context().recorder->clearSamples();
    service.beginByHand(DictationService::Phase::recording, pasteInto);
    // Read after the service has begun, so the time that takes does not shorten the first step.
    run->start_ = service.context().clock.now();
    run->feed(0);
}

void DemoDictation::feed(std::size_t t) {
    const std::size_t from = t * chunk;
    if (from >= samples_.size()) {
        end();
        return;
    }
    service_.feedByHand(std::span<const float>(samples_).subspan(from, std::min(chunk, samples_.size() - from)));
    // Counted from the start, not from the previous step, so delays do not add up: at a pace of
    // 0.1, chunk 4 is followed at 0.5 s.
    const auto due =
        start_ + std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(pace_ * double(t + 1)));
    wait_(service_.context().clock, due, [self = shared_from_this(), t] { self->feed(t + 1); });
}

void DemoDictation::end() {
    service_.stopRecordingByHand();
    service_.finishByHand([self = shared_from_this()] {
        // Restored before done_ runs, so a new run begun from there saves the former callback, not
        // this run's.
        self->service_.insertIntoMainWindow = std::move(self->kept_);
        if (self->done_) self->done_();
    });
}

// The remaining time in whole milliseconds, cut toward zero; a moment already past goes on at the next turn.
void DemoDictation::liveWait(Clock& clock, Clock::Instant due, std::function<void()> then) {
    // 2.7 ms ahead gives 2; 3 ms past gives -3, raised to 0 below.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(due - clock.now());
    QTimer::singleShot(std::max(ms, std::chrono::milliseconds(0)), QCoreApplication::instance(), std::move(then));
}

}  // namespace tolvex
