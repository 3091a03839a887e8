#include "RunLoop.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <system_error>
#include <utility>

namespace tolvex::fieldwatch {

using Clock = std::chrono::steady_clock;

RunLoop::RunLoop() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

RunLoop::~RunLoop() { close(wakeFd_); }

void RunLoop::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake();
}

void RunLoop::sync(Job job) {
    std::promise<void> done;
    auto ran = done.get_future();
    post([&] {
        job();
        done.set_value();
    });
    ran.wait();
}

RunLoop::TimerId RunLoop::after(Duration delay, Job job) { return add(delay, std::nullopt, std::move(job)); }

RunLoop::TimerId RunLoop::every(Duration first, Duration interval, Job job) {
    return add(first, interval, std::move(job));
}

RunLoop::TimerId RunLoop::add(Duration delay, std::optional<Duration> interval, Job job) {
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        id = nextTimer_++;
        timers_.emplace(id, Timer{Clock::now() + delay, interval, std::move(job)});
    }
    wake();
    return id;
}

void RunLoop::cancel(TimerId timer) {
    std::lock_guard lock(mutex_);
    timers_.erase(timer);
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake();
}

void RunLoop::watch(int fd, Job onReadable) {
    watchedFd_ = fd;
    onReadable_ = std::move(onReadable);
}

void RunLoop::unwatch() {
    watchedFd_ = -1;
    onReadable_ = nullptr;
}

void RunLoop::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto ignored = write(wakeFd_, &one, sizeof one);
}

void RunLoop::drainWake() {
    std::uint64_t count = 0;
    [[maybe_unused]] auto ignored = read(wakeFd_, &count, sizeof count);
}

RunLoop::Due RunLoop::takeDue() {
    std::lock_guard lock(mutex_);
    Due due{std::exchange(jobs_, {}), {}};
    const auto now = Clock::now();
    for (const auto& [id, timer] : timers_) {
        if (timer.due <= now) due.timers.push_back(id);
    }
    return due;
}

void RunLoop::fire(TimerId id) {
    Job job;
    {
        std::lock_guard lock(mutex_);
        const auto found = timers_.find(id);
        if (found == timers_.end()) return;
        Timer& timer = found->second;
        if (timer.interval) {
            job = timer.job;
            timer.due = Clock::now() + *timer.interval;
        } else {
            job = std::move(timer.job);
            timers_.erase(found);
        }
    }
    job();
}

int RunLoop::pollTimeoutMs() {
    std::lock_guard lock(mutex_);
    if (!jobs_.empty() || stopped_) return 0;
    if (timers_.empty()) return -1;
    auto next = Clock::time_point::max();
    for (const auto& [id, timer] : timers_) next = std::min(next, timer.due);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    return static_cast<int>(std::max<long long>(wait, 0));
}

void RunLoop::run() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
        }
        Due due = takeDue();
        for (auto& job : due.jobs) job();
        for (TimerId timer : due.timers) fire(timer);
        if (onReadable_) onReadable_();
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {watchedFd_, POLLIN, 0}};
        const int count = watchedFd_ >= 0 ? 2 : 1;
        if (poll(fds, count, pollTimeoutMs()) < 0 && errno != EINTR) return;
        if (fds[0].revents & POLLIN) drainWake();
    }
}

}  // namespace tolvex::fieldwatch
