#pragma once

#include <time.h>

#include <chrono>

namespace tolvex::test {

// The processor time the calling thread has used. A loaded machine stretches the time a piece of work takes on the
// clock by the time its thread waits for a processor; this counts only the work.
inline std::chrono::steady_clock::duration threadTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(now.tv_sec) +
                                                                           std::chrono::nanoseconds(now.tv_nsec));
}

}  // namespace tolvex::test
