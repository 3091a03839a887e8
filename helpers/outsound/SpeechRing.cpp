#include "outsound/SpeechRing.hpp"

#include <algorithm>

#include "SpeechOutput/SpeechPCM.hpp"

namespace tolvex::outsound {

namespace {

constexpr float speechGain = 1.15f;
constexpr std::size_t largestPayload = 115'200'003;

}  // namespace

SpeechRing::SpeechRing() : samples_(capacity, 0.0f) {}

std::size_t SpeechRing::push(std::span<const float> samples) {
    std::lock_guard lock(mutex_);
    const std::size_t count = std::min(samples.size(), capacity - count_);
    const std::size_t first = std::min(count, capacity - writePosition_);
    std::copy_n(samples.begin(), first, samples_.begin() + static_cast<std::ptrdiff_t>(writePosition_));
    std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(first), count - first, samples_.begin());
    writePosition_ = (writePosition_ + count) % capacity;
    count_ += count;
    return count;
}

std::size_t SpeechRing::pull(std::span<float> out) {
    std::lock_guard lock(mutex_);
    const std::size_t count = std::min(out.size(), count_);
    const std::size_t first = std::min(count, capacity - readPosition_);
    std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(readPosition_), first, out.begin());
    std::copy_n(samples_.begin(), count - first, out.begin() + static_cast<std::ptrdiff_t>(first));
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(), 0.0f);
    readPosition_ = (readPosition_ + count) % capacity;
    count_ -= count;
    return count;
}

void SpeechRing::clear() {
    std::lock_guard lock(mutex_);
    count_ = 0;
    readPosition_ = 0;
    writePosition_ = 0;
}

std::size_t SpeechRing::waiting() const {
    std::lock_guard lock(mutex_);
    return count_;
}

std::optional<std::vector<float>> speechSamples(std::string_view bytes) {
    if (bytes.size() <= 3 || bytes.size() % sizeof(float) != 0 || bytes.size() > largestPayload) {
        return std::nullopt;
    }
    auto samples = SpeechPCM::floats(bytes);
    for (auto& sample : samples) sample = std::clamp(sample * speechGain, -1.0f, 1.0f);
    return samples;
}

}  // namespace tolvex::outsound
