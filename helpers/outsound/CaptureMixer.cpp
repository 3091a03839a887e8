#include "outsound/CaptureMixer.hpp"

#include <algorithm>

namespace tolvex::outsound {

CaptureMixer::CaptureMixer(Limits limits) : limits_(limits) {}

void CaptureMixer::open(std::uint32_t source) {
    std::lock_guard lock(mutex_);
    sources_[source].closing = false;
}

void CaptureMixer::close(std::uint32_t source) {
    std::lock_guard lock(mutex_);
    const auto found = sources_.find(source);
    if (found != sources_.end()) found->second.closing = true;
}

void CaptureMixer::push(std::uint32_t source, std::span<const float> samples) {
    std::lock_guard lock(mutex_);
    const auto found = sources_.find(source);
    if (found == sources_.end()) return;
    auto& waiting = found->second.waiting;
    const auto room = limits_.capacity - std::min(limits_.capacity, waiting.size());
    const auto taken = std::min(room, samples.size());
    waiting.insert(waiting.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(taken));
}

void CaptureMixer::mix(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    std::lock_guard lock(mutex_);
    for (auto it = sources_.begin(); it != sources_.end();) {
        mixSource(it->second, out);
        if (it->second.closing && it->second.waiting.empty()) {
            it = sources_.erase(it);
        } else {
            ++it;
        }
    }
}

void CaptureMixer::mixSource(Source& source, std::span<float> out) const {
    auto& waiting = source.waiting;
    // A closing source has no more to come, so its last samples need no reserve.
    if (!source.playing && (source.closing || waiting.size() >= limits_.reserve)) source.playing = true;
    if (!source.playing) return;
    const auto count = std::min(out.size(), waiting.size());
    for (std::size_t i = 0; i < count; ++i) out[i] += waiting[i];
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(count));
    if (count < out.size()) {
        source.playing = false;
    } else if (waiting.size() > limits_.backlog) {
        waiting.erase(waiting.begin(), waiting.end() - static_cast<std::ptrdiff_t>(limits_.reserve));
    }
}

std::size_t CaptureMixer::sourceCount() const {
    std::lock_guard lock(mutex_);
    return sources_.size();
}

void downmix(std::span<const float> interleaved, std::size_t channels, float gain, std::vector<float>& out) {
    const std::size_t frames = interleaved.size() / channels;
    out.resize(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (std::size_t channel = 0; channel < channels; ++channel) sum += interleaved[frame * channels + channel];
        out[frame] = sum / static_cast<float>(channels) * gain;
    }
}

}  // namespace tolvex::outsound
