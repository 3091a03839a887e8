#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolvex {

// A microphone recording as the dictation and the interpreter use it: 16 kHz mono 32-bit float samples, kept in a
// buffer that grows while the recording runs, or streamed to a consumer. AudioRecorder is the implementation.
class MicrophoneCapture {
public:
    virtual ~MicrophoneCapture() = default;

    // True between a successful start and the next stop or start.
    virtual bool running() const = 0;

    // The level of each captured chunk (0 to 1), on the main thread.
    virtual void setOnLevel(std::function<void(float level)> callback) = 0;
    // Each captured chunk, on the capture thread; a slow consumer delays the next chunk.
    virtual void setOnSamples(std::function<void(std::span<const float> chunk)> callback) = 0;
    // Whether captured chunks are kept in the buffer (the default) or only handed to the consumer.
    virtual bool keep() const = 0;
    virtual void setKeep(bool keep) = 0;
    // The input changed under a running capture (moved, gone, server lost), on the main thread. The capture does
    // not restart by itself.
    virtual void setOnInterrupted(std::function<void()> callback) = 0;

    // Blocking; never on the main thread. Starts capturing `deviceUID` (none: the default input). Without
    // `keepingSamples` the buffer is emptied first. Throws ModelError ("err.noMicInput", "err.micNotAnswering")
    // or the sound server's error as a ModelError with its text. A stop or a newer start meanwhile makes it
    // return without error and without running.
    virtual void start(const std::optional<std::string>& deviceUID, bool keepingSamples) = 0;
    // Blocking. Hands over at once what was captured since the last chunk, as a shorter chunk: a stop that waits
    // for the speaker to fall quiet then need not wait for a whole chunk.
    virtual void flush() = 0;
    // Stops at once and returns the kept samples (none when not keeping); the buffer stays as it is.
    virtual std::vector<float> stop() = 0;

    virtual std::size_t recordedCount() const = 0;
    virtual std::vector<float> recordedSamples() const = 0;
    // The samples from min(lower, count) up to min(upper, count).
    virtual std::vector<float> recordedRange(std::size_t lower, std::size_t upper) const = 0;
    // The last `count` samples, all of them when there are fewer.
    virtual std::vector<float> lastSamples(std::size_t count) const = 0;
    // For feeding a recording by hand (the dictation's self-checks).
    virtual void clearSamples() = 0;
    virtual void appendSamples(std::span<const float> samples) = 0;
};

}  // namespace tolvex
