#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Audio/MicrophoneCapture.hpp"
#include "Concurrency/Clock.hpp"

namespace tolvex {

// Records one input of the sound server (a PulseAudio source; its name is the device UID) as 16 kHz mono floats.
// Each start is bounded by `waitForStart` on the recorder's clock: a server that does not answer gives
// "err.micNotAnswering" instead of a frozen caller, and the next start runs on a fresh lane instead of queueing
// behind the stuck one.
//
// A lane is one serial queue of start and teardown work with one server connection, kept across starts and rebuilt
// after a change under it or a failed connection; each start opens a new recording on it. Tokens decide ownership:
// every start and stop takes a new one, and chunks, start bodies and late results act only while theirs is current.
class AudioRecorder final : public MicrophoneCapture {
public:
    explicit AudioRecorder(Clock& clock = Clock::real());
    ~AudioRecorder() override;
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    bool running() const override;
    void setOnLevel(std::function<void(float level)> callback) override;
    void setOnSamples(std::function<void(std::span<const float> chunk)> callback) override;
    bool keep() const override;
    void setKeep(bool keep) override;
    void setOnInterrupted(std::function<void()> callback) override;

    void start(const std::optional<std::string>& deviceUID, bool keepingSamples) override;
    void flush() override;
    std::vector<float> stop() override;

    std::size_t recordedCount() const override;
    std::vector<float> recordedSamples() const override;
    std::vector<float> recordedRange(std::size_t lower, std::size_t upper) const override;
    std::vector<float> lastSamples(std::size_t count) const override;
    void clearSamples() override;
    void appendSamples(std::span<const float> samples) override;

    // Seconds one start may take. Set before starting.
    double waitForStart = 5.0;
    // When set, a start calls it on the lane in place of opening the recording (tests). Set before starting.
    std::function<void(const std::optional<std::string>& deviceUID)> engineStartForTesting;

private:
    struct Lane;

    void startCatching(Lane& lane, const std::optional<std::string>& deviceUID, std::int64_t token);
    void startEngine(Lane& lane, const std::optional<std::string>& deviceUID, std::int64_t token);
    void timedOut(const std::shared_ptr<Lane>& lane, std::int64_t token);
    void lateEnded(Lane& lane);
    void deliver(std::span<const float> chunk, std::int64_t token);
    void interrupted(Lane& lane);
    bool isCurrent(std::int64_t token) const;
    static void teardown(Lane& lane);  // on the lane's queue: ends its recording, keeps its connection

    Clock& clock_;
    mutable std::mutex lock_;
    std::shared_ptr<Lane> lane_;
    std::vector<std::shared_ptr<Lane>> retired_;  // replaced lanes whose stuck start has not ended yet
    std::vector<float> samples_;
    bool running_ = false;
    std::int64_t tapToken_ = 0;
    bool keep_ = true;
    std::function<void(float)> onLevel_;
    std::function<void(std::span<const float>)> onSamples_;
    std::function<void()> onInterrupted_;
};

}  // namespace tolvex
