#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace tolvex::test {

// The longest step a test lets the main thread take between two answers. The app's own goal is 50 ms of waiting,
// which the benchmarks measure; a test allows three times that, still far below the seconds a view took when it laid
// out or scanned the whole of a long text.
inline constexpr std::chrono::milliseconds answeringBound{150};

// From its own thread, posts a job to the Qt event loop every 10 ms. Each job reads the processor time the main
// thread has used, and the ping keeps the most it used between two jobs: the longest step the main thread took, in
// the loop or in work a test runs on it, while the app could not answer. Processor time, not the time on the clock,
// so that a machine shared with other tests (CI may run on two busy cores) does not count its own waits as the app's.
// A job still queued when the ping goes runs harmlessly later.
class EventLoopPing {
public:
    using Duration = std::chrono::nanoseconds;

    EventLoopPing()
        : thread_([steps = steps_](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  QMetaObject::invokeMethod(
                      QCoreApplication::instance(), [steps] { steps->answer(); }, Qt::QueuedConnection);
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the pace, not a wait for anything
              }
          }) {}

    // The longest step so far, once the jobs already posted have run.
    Duration longestStep() const {
        QCoreApplication::processEvents();
        return steps_->longest;
    }

private:
    // Touched by the main thread only: the jobs run there.
    struct Steps {
        std::optional<Duration> last;
        Duration longest{};

        void answer() {
            timespec now{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            const Duration used = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
            if (last) longest = std::max(longest, used - *last);
            last = used;
        }
    };

    std::shared_ptr<Steps> steps_ = std::make_shared<Steps>();
    std::jthread thread_;
};

}  // namespace tolvex::test
