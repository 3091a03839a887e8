#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "outsound/CaptureMixer.hpp"
#include "outsound/Resampler.hpp"

namespace tolvex::outsound {

// Writes the mix as 16 kHz mono 32-bit floats to a file descriptor, at the pace of the monotonic clock: each
// tick takes from the mixer the samples that the time since the start calls for, so the stream keeps its
// rate whether or not anything plays. Not locked: one caller at a time.
class CaptureWriter {
public:
    using Instant = std::chrono::steady_clock::time_point;

    // Samples taken from the mixer at a time.
    static constexpr std::size_t chunkSize = 8192;

    CaptureWriter(CaptureMixer& mixer, double captureRate, int fd, Instant start);

    // Mixes, converts and writes what has come due by `now`. After a stall of more than a second (the machine
    // slept, the process was stopped) only the last second is written.
    void tick(Instant now);

private:
    void writeOut(const std::vector<float>& samples) const;

    CaptureMixer& mixer_;
    const double captureRate_;
    const int fd_;
    Instant start_;
    std::uint64_t taken_ = 0;  // samples taken from the mixer since `start_`
    Resampler resampler_;
    std::vector<float> chunk_;
    std::vector<float> output_;
};

}  // namespace tolvex::outsound
