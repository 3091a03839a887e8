#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Audio/MicrophoneCapture.hpp"
#include "Localization/ModelError.hpp"

namespace tolvex::test {

// A recorder behind the microphone interface that records nothing by itself: the test appends the samples. Its
// start empties the buffer first (unless keeping), can fail or be held until released, and a stop meanwhile makes
// it return without running, as the real one does.
class StandInRecorder final : public MicrophoneCapture {
public:
    bool running() const override {
        std::lock_guard lock(mutex_);
        return running_;
    }
    void setOnLevel(std::function<void(float)> callback) override { onLevel = std::move(callback); }
    void setOnSamples(std::function<void(std::span<const float>)> callback) override {
        onSamples = std::move(callback);
    }
    bool keep() const override { return true; }
    void setKeep(bool) override {}
    void setOnInterrupted(std::function<void()> callback) override { onInterrupted = std::move(callback); }

    void start(const std::optional<std::string>& deviceUID, bool keepingSamples) override {
        std::unique_lock lock(mutex_);
        ++starts;
        devices.push_back(deviceUID);
        const int token = ++token_;
        running_ = false;
        if (!keepingSamples) samples_.clear();
        if (failure) throw *failure;
        if (hold) {
            ++held_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return !hold || token_ != token; });
        }
        // A start that a stop or a later start overtook leaves the state to them: waking late, it must not undo
        // the later start's running.
        if (token_ == token) running_ = true;
    }
    std::vector<float> stop() override {
        std::lock_guard lock(mutex_);
        ++token_;
        running_ = false;
        changed_.notify_all();
        return samples_;
    }

    std::size_t recordedCount() const override {
        std::lock_guard lock(mutex_);
        return samples_.size();
    }
    std::vector<float> recordedSamples() const override {
        std::lock_guard lock(mutex_);
        return samples_;
    }
    std::vector<float> recordedRange(std::size_t lower, std::size_t upper) const override {
        std::lock_guard lock(mutex_);
        upper = std::min(upper, samples_.size());
        lower = std::min(lower, upper);
        return {samples_.begin() + lower, samples_.begin() + upper};
    }
    std::vector<float> lastSamples(std::size_t count) const override {
        std::lock_guard lock(mutex_);
        return {samples_.end() - std::min(count, samples_.size()), samples_.end()};
    }
    void clearSamples() override {
        std::lock_guard lock(mutex_);
        samples_.clear();
    }
    void appendSamples(std::span<const float> samples) override {
        std::lock_guard lock(mutex_);
        samples_.insert(samples_.end(), samples.begin(), samples.end());
    }
    void flush() override {
        std::lock_guard lock(mutex_);
        samples_.insert(samples_.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }
    // Samples captured short of a chunk: they count only once flushed.
    void appendPending(std::span<const float> samples) {
        std::lock_guard lock(mutex_);
        pending_.insert(pending_.end(), samples.begin(), samples.end());
    }

    int startCount() const {
        std::lock_guard lock(mutex_);
        return starts;
    }

    // Holding: the next starts wait in the recorder until release() or a stop.
    void holdStarts() {
        std::lock_guard lock(mutex_);
        hold = true;
    }
    int heldCount() const {
        std::lock_guard lock(mutex_);
        return held_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        hold = false;
        changed_.notify_all();
    }

    std::optional<ModelError> failure;
    std::function<void(float)> onLevel;
    std::function<void()> onInterrupted;                    // the owner's, called by the test as the input changes
    std::function<void(std::span<const float>)> onSamples;  // the owner's, called by the test as chunks come
    int starts = 0;                                         // read once the starts are over
    std::vector<std::optional<std::string>> devices;        // of each start, read once the starts are over

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<float> samples_;
    std::vector<float> pending_;
    bool running_ = false;
    bool hold = false;
    int held_ = 0;
    int token_ = 0;
};

}  // namespace tolvex::test
