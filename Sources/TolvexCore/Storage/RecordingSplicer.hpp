#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tolvex {

// Keeps a recording free of clicks where the recorder skips audio: the last `fade` samples are held
// back so that a skip can fade them out, and the first block after a skip fades in. The recorder
// writes silence for the skipped span in between, so the time line stays whole. Not thread-safe:
// its owner uses it from one serial queue.
class RecordingSplicer {
public:
    static constexpr std::size_t fade = 320;  // 20 ms at 16 kHz

    // The samples that may be written now: everything but the last `fade` samples seen, the first
    // `fade` of this block ramped up from 0 when it follows a skip.
    std::vector<float> push(std::span<const float> block);

    // The held tail faded out to 0, to write before the skipped span; empty right after another skip.
    std::vector<float> skip();

    // The held tail as it is, to write when the recording closes.
    std::vector<float> finish();

private:
    std::vector<float> held_;
    bool cut_ = false;  // the next block follows a skip
};

}  // namespace tolvex
