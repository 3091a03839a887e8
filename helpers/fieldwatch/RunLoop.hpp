#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// The main thread's loop: jobs posted from any thread, one-shot and repeating timers, and one watched
// file descriptor (the X connection). Everything it runs, runs on the thread that called run().
namespace tolvex::fieldwatch {

class RunLoop {
public:
    using Job = std::function<void()>;
    using TimerId = std::uint64_t;
    using Duration = std::chrono::steady_clock::duration;

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Safe from any thread.
    void post(Job job);
    // Runs `job` on the loop and waits until it has run; not from the loop's own thread.
    void sync(Job job);
    TimerId after(Duration delay, Job job);
    TimerId every(Duration first, Duration interval, Job job);
    void cancel(TimerId timer);
    void stop();

    // `onReadable` runs whenever `fd` has input; one descriptor at a time, loop thread only. Also runs
    // after every round of jobs, so input already read into a library's buffer is not left waiting.
    void watch(int fd, Job onReadable);
    void unwatch();

    // Runs until stop().
    void run();

private:
    struct Timer {
        std::chrono::steady_clock::time_point due;
        std::optional<Duration> interval;
        Job job;
    };

    TimerId add(Duration delay, std::optional<Duration> interval, Job job);
    void wake();
    void drainWake();
    struct Due {
        std::vector<Job> jobs;
        std::vector<TimerId> timers;
    };

    // The posted jobs, taken out of their queue, and the timers due now.
    Due takeDue();
    // Runs a timer taken as due unless a job of the same round cancelled it; a one-shot timer is removed,
    // a repeating one is due again an interval later.
    void fire(TimerId id);
    int pollTimeoutMs();

    std::mutex mutex_;
    std::vector<Job> jobs_;
    std::map<TimerId, Timer> timers_;
    TimerId nextTimer_ = 1;
    bool stopped_ = false;
    int wakeFd_;
    int watchedFd_ = -1;
    Job onReadable_;
};

}  // namespace tolvex::fieldwatch
