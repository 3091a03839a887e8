#pragma once

#include <cmath>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Storage/SegmentedAudioWriter.hpp"
#include "support/Tones.hpp"

namespace tolvex::test {

// What the replay tests hear on the sink's monitor, at 16 kHz, judged in windows of 0.1 s.
namespace HeardTones {

inline constexpr double rate = 16'000;
inline constexpr std::size_t window = 1600;

inline bool isTone(std::span<const float> samples, double frequency) {
    return test::rms(samples) > 0.1 && std::abs(test::frequencyOf(samples, rate) - frequency) < 20;
}

// Seconds of the heard sound in which `frequency` is the loudest tone.
inline double secondsOf(const std::vector<float>& samples, double frequency) {
    int windows = 0;
    for (std::size_t start = 0; start + window <= samples.size(); start += window)
        if (isTone(std::span(samples).subspan(start, window), frequency)) ++windows;
    return windows * 0.1;
}

// When `frequency` was first heard, in seconds into the recording.
inline std::optional<double> firstHeard(const std::vector<float>& samples, double frequency) {
    for (std::size_t start = 0; start + window <= samples.size(); start += window)
        if (isTone(std::span(samples).subspan(start, window), frequency)) return start / rate;
    return std::nullopt;
}

// A saved session whose heard audio the real writer made in two one-second parts, 440 Hz then 880 Hz, with the
// spoken translation beside it at the voice's 24 kHz: one 660 Hz tone all along. Answers the session's id.
inline std::string twoToneSession(InterpreterSessionStore& store) {
    auto session = store.create("en", "de");
    store.save(session);
    const auto first = store.newRecordingURL(session.id, Clock::real().date());
    SegmentedAudioWriter writer(first, rate, 32'000, 1.0);
    writer.write(test::sine(440, rate, 1.0, 0.4));
    writer.write(test::sine(880, rate, 1.0, 0.4));
    writer.close();
    const auto voice = InterpreterSessionStore::voiceRecordingURL(first);
    std::filesystem::create_directories(voice.parent_path());
    SegmentedAudioWriter voiceWriter(voice, 24'000, 32'000);
    voiceWriter.write(test::sine(660, 24'000, 2.0, 0.4));
    voiceWriter.close();
    return session.id;
}

}  // namespace HeardTones

}  // namespace tolvex::test
