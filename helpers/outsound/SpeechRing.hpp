#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tolvex::outsound {

// The speech waiting to be played: 60 seconds of 48 kHz mono samples. The player takes samples from the front
// on its own thread while commands add to the back; the lock is held only while samples are copied.
class SpeechRing {
public:
    static constexpr std::size_t capacity = 2'880'000;

    SpeechRing();

    // Adds as many samples as there is room for; answers how many that was.
    std::size_t push(std::span<const float> samples);

    // Fills `out` with the samples next in line and silence after them; answers how many samples it took.
    std::size_t pull(std::span<float> out);

    // Drops everything waiting.
    void clear();

    std::size_t waiting() const;

private:
    mutable std::mutex mutex_;
    std::vector<float> samples_;
    std::size_t count_ = 0;
    std::size_t readPosition_ = 0;
    std::size_t writePosition_ = 0;
};

// The samples of a play command's payload (little-endian 32-bit floats), made louder by the speech gain and
// kept within -1...1; nullopt when the payload is not whole samples (3 bytes or fewer, not a multiple of 4)
// or larger than the biggest payload accepted.
std::optional<std::vector<float>> speechSamples(std::string_view bytes);

}  // namespace tolvex::outsound
