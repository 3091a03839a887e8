#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Interpreter/SpeechSegmenter.hpp"

namespace tolvex {

class InterpreterObserved;
class SettingsStore;

// The heard audio of a run on its way to the recogniser: the level bars, the count and peaks of what was heard, the
// segmenter that cuts it into phrases at pauses, and the queue of phrases waiting for recognition with the time each
// ended (and, for the latency lines, where it lies in the heard audio). At most a minute of phrases waits; the
// oldest goes first. Main thread only.
class InterpreterIntake {
public:
    struct Phrase {
        std::vector<float> samples;
        Clock::Date end;
        std::optional<std::pair<double, double>> times;  // start and end in the heard audio, for the latency lines
    };

    static constexpr int sampleRate = 16000;
    static constexpr std::size_t levelSamplesPerBar = 1600;
    static constexpr std::size_t queueBoundSamples = 960000;
    static constexpr std::size_t shortestKeptPhrase = 8000;

    InterpreterIntake(Clock& clock, const SettingsStore& settings, InterpreterObserved& shown);

    // Counts a block, feeds the level bars and the segmenter, and queues the phrases it ends; returns how many.
    std::size_t hear(std::span<const float> samples);
    // The run ends: the phrase under way is queued when it is long enough, and a fresh segmenter starts.
    void finish();
    // Drops the waiting phrases, and the phrase under way unless `keepHeard` queues it; the next segmenter keeps the
    // noise floor when `keepNoise`. True when a phrase was queued.
    bool drop(bool keepHeard, bool keepNoise);
    // Drops every waiting phrase and starts a fresh segmenter.
    void clear();
    void clearQueue();
    // The segmenter forgets the speech under way but keeps the noise floor (muted input).
    void keepNoise();
    // The oldest waiting phrase, with its end time (now when it has none).
    std::optional<Phrase> take();
    // A phrase that is to be recognised again goes back to the front.
    void putBack(const Phrase& phrase);
    // Forgets what was heard so far: the sample count and the peak start again.
    void restartCounts();
    // The peak starts again (another source).
    void restartPeak() { peak_ = 0; }
    // One line about the run's audio and the programs that play sound, at most every 2 s, to TOLVEX_AUDIO_LOG.
    void logSources(const std::string& source);
    // The development run's longest phrase; none goes back to the default.
    void setMaxPhraseSeconds(std::optional<double> seconds);
    double pauseMs() const;
    SegmenterOptions segmenterOptions() const;

    const std::vector<std::vector<float>>& queue() const { return queue_; }
    const std::vector<Clock::Date>& phraseEnds() const { return phraseEnds_; }
    const SpeechSegmenter& segmenter() const { return segmenter_; }
    std::size_t samples() const { return samples_; }
    float peak() const { return peak_; }
    std::int64_t phraseCount() const { return phraseCount_; }
    // The development run's paced feed counts its silent polls as heard audio.
    void countSilence(std::size_t samples) { samples_ += samples; }

private:
    void queuePhrase(std::vector<float> phrase);
    void noteLevel(std::span<const float> samples);

    Clock& clock_;
    const SettingsStore& settings_;
    InterpreterObserved& shown_;
    double maxPhraseSeconds_ = SegmenterOptions{}.maxSeconds;
    SpeechSegmenter segmenter_;
    std::vector<std::vector<float>> queue_;
    std::vector<Clock::Date> phraseEnds_;
    std::vector<std::pair<double, double>> phraseTimes_;  // only while the latency lines are on
    std::size_t samples_ = 0;
    float peak_ = 0;
    std::int64_t phraseCount_ = 0;
    float levelPeak_ = 0;
    std::size_t levelSamples_ = 0;
    struct AudioLog {
        Clock::Date at;
        std::size_t samples = 0;
    };
    std::optional<AudioLog> audioLog_;
    float recentPeak_ = 0;
};

}  // namespace tolvex
