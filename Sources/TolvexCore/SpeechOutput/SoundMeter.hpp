#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tolvex {

// What a capture heard: how many samples, and the loudest. Filled from the capture's reader thread, read from any.
class SoundMeter {
public:
    struct Reading {
        std::int64_t samples = 0;
        float peak = 0;
    };

    void add(const std::vector<float>& block) {
        float loudest = 0;
        for (const float sample : block) loudest = std::max(loudest, std::fabs(sample));
        const std::scoped_lock held(lock_);
        heard_.samples += static_cast<std::int64_t>(block.size());
        heard_.peak = std::max(heard_.peak, loudest);
    }

    Reading reading() const {
        const std::scoped_lock held(lock_);
        return heard_;
    }

private:
    mutable std::mutex lock_;
    Reading heard_;
};

}  // namespace tolvex
