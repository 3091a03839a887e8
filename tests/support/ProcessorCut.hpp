#pragma once

#include <sched.h>

namespace tolvex::test {

// Holds the calling thread, and so every process and thread it starts, on the first `count` processors it may run
// on (all of them when it may run on fewer); gives it back its processors at the end.
class ProcessorCut {
public:
    explicit ProcessorCut(int count);
    ~ProcessorCut();
    ProcessorCut(const ProcessorCut&) = delete;
    ProcessorCut& operator=(const ProcessorCut&) = delete;

    const cpu_set_t& processors() const { return cut_; }
    int count() const { return CPU_COUNT(&cut_); }
    // The lowest-numbered processor of the cut.
    int first() const;

private:
    cpu_set_t all_{};
    cpu_set_t cut_{};
};

}  // namespace tolvex::test
