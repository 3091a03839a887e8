#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

// Fits 16-kHz audio to a recognition encoder with a fixed context of 512 encoder frames (50 per second).
// Pure functions; none fails.
namespace tolvex::PhoneWhisperAudio {

inline constexpr int sampleRate = 16000;
inline constexpr int padSamples = 2560;             // silence before and after a short clip: 0.16 s
inline constexpr int coreMLContext = 512;           // encoder frames: 10.24 s
inline constexpr int coreMLWindowSamples = 163840;  // 10.24 s, one encoder window
inline constexpr int coreMLChunkSamples = 152000;   // 9.5 s, shorter than a window

// A half-open range of sample indices.
struct Range {
    std::int64_t start;
    std::int64_t end;
    bool operator==(const Range&) const = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const Range& range);

// The encoder context for a clip: its frames plus `pad`, rounded up to a multiple of 64, at least `minCtx` and
// at most 1500 (30 s).
std::int32_t dynamicAudioCtx(std::int64_t samples, std::int64_t minCtx, std::int64_t pad);

// The samples between 2560 zero samples on each side, or unchanged when that would exceed `limit`.
std::vector<float> padded(const std::vector<float>& samples, std::int64_t limit);

// 0..<count cut into equal windows of at most `maxSamples` (the last one possibly shorter); none for no
// samples, one window when `maxSamples` is below 1 or covers everything.
std::vector<Range> windows(std::int64_t count, std::int64_t maxSamples);

}  // namespace tolvex::PhoneWhisperAudio
