/*
 * Delays the samples by up to `fade`, so that the end of the sound is still unwritten when skip()
 * has to fade it.
 */
#include "Storage/RecordingSplicer.hpp"

#include <algorithm>
#include <utility>

namespace tolvex {

std::vector<float> RecordingSplicer::push(std::span<const float> block) {
    // An empty block leaves cut_ set, so the fade-in waits for real samples.
    if (block.empty()) return {};
    const std::size_t start = held_.size();
    held_.insert(held_.end(), block.begin(), block.end());
    if (cut_) {
        const std::size_t ramp = std::min(fade, block.size());
        for (std::size_t i = 0; i < ramp; ++i) held_[start + i] *= static_cast<float>(i) / static_cast<float>(fade);
        cut_ = false;
    }
    if (held_.size() <= fade) return {};
    // With 100 samples held and a block of 480, 260 are returned and 320 stay.
    const auto keepFrom = held_.end() - static_cast<std::ptrdiff_t>(fade);
    std::vector<float> ready(held_.begin(), keepFrom);
    held_.erase(held_.begin(), keepFrom);
    return ready;
}

std::vector<float> RecordingSplicer::skip() {
    if (cut_) return {};
    cut_ = true;
    std::vector<float> tail = std::exchange(held_, {});
    const auto n = static_cast<float>(tail.size());
    // Four samples get the factors 3/4, 2/4, 1/4 and 0.
    for (std::size_t i = 0; i < tail.size(); ++i) tail[i] *= (n - static_cast<float>(i) - 1) / n;
    return tail;
}

std::vector<float> RecordingSplicer::finish() { return std::exchange(held_, {}); }

}  // namespace tolvex
