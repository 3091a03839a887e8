/*
 * Narrows the calling thread's affinity mask and restores the saved one on destruction, which
 * therefore has to happen on the same thread.
 */
#include "support/ProcessorCut.hpp"

#include <stdexcept>

namespace tolvex::test {

ProcessorCut::ProcessorCut(int count) {
    if (::sched_getaffinity(0, sizeof all_, &all_) != 0) throw std::runtime_error("the processors cannot be read");
    CPU_ZERO(&cut_);
    // Allowed processors 2, 3 and 6 with a count of 2 give 2 and 3.
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&cut_) < count; ++cpu)
        if (CPU_ISSET(cpu, &all_)) CPU_SET(cpu, &cut_);
    if (::sched_setaffinity(0, sizeof cut_, &cut_) != 0) throw std::runtime_error("the processors cannot be cut");
}

ProcessorCut::~ProcessorCut() { ::sched_setaffinity(0, sizeof all_, &all_); }

int ProcessorCut::first() const {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &cut_)) return cpu;
    return 0;
}

}  // namespace tolvex::test
