/*
 * Turns the run's audio blocks into waiting phrases: `hear` feeds the segmenter, `take` hands the
 * phrases out from the front, and `putBack` returns one there. The queue and the end times are
 * separate vectors matched by position, so whatever adds or removes a phrase has to touch both,
 * and the latency times as well while those are kept. A changed pause or phrase length reaches the
 * segmenter when the next one is built, in `finish`, `clear`, `drop` or `keepNoise`, not at the
 * moment of the change.
 */
#include "InterpreterService/InterpreterIntake.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "App/DebugEnvironment.hpp"
#include "Audio/AudioProcesses.hpp"
#include "Files/PrivateFiles.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "Recognition/Dictation.hpp"
#include "Settings/SettingsStore.hpp"
#include "Text/InternetDate.hpp"

namespace tolvex {

InterpreterIntake::InterpreterIntake(Clock& clock, const SettingsStore& settings, InterpreterObserved& shown)
    : clock_(clock), settings_(settings), shown_(shown) {}

double InterpreterIntake::pauseMs() const { return settings_.number(SettingsKeys::interpreterPauseMs); }

SegmenterOptions InterpreterIntake::segmenterOptions() const {
    return {.pauseMs = pauseMs(), .maxSeconds = maxPhraseSeconds_, .minSpeechMs = 250, .maxNoiseFloor = 0.05};
}

void InterpreterIntake::setMaxPhraseSeconds(std::optional<double> seconds) {
    maxPhraseSeconds_ = seconds.value_or(SegmenterOptions{}.maxSeconds);
}

std::size_t InterpreterIntake::hear(std::span<const float> samples) {
    // Counted before the segmenter runs, because `queuePhrase` takes this count as the place where
    // a phrase ends.
    samples_ += samples.size();
    noteLevel(samples);
    float peak = 0;
    for (const float sample : samples) peak = std::max(peak, std::abs(sample));
    peak_ = std::max(peak_, peak);
    // Gathered only once `logSources` has set its starting point; each line it writes takes this
    // peak and sets it back to zero.
    if (audioLog_) recentPeak_ = std::max(recentPeak_, peak);
    auto phrases = segmenter_.push(samples);
    for (auto& phrase : phrases) {
        queuePhrase(std::move(phrase));
        // Phrases closed by `drop` or `finish` do not pass here, so they are not in this count.
        ++phraseCount_;
    }
    if (phrases.empty()) return 0;
    std::size_t total = 0;
    for (const auto& phrase : queue_) total += phrase.size();
    // The bound is 60 s at 16 kHz. Three waiting phrases of 25 s make 1200000 samples, so the
    // oldest goes and 800000 stay. The last phrase is kept even when it alone is over the bound.
    while (queue_.size() >= 2 && total > queueBoundSamples) {
        total -= queue_.front().size();
        queue_.erase(queue_.begin());
        if (!phraseEnds_.empty()) phraseEnds_.erase(phraseEnds_.begin());
        if (!phraseTimes_.empty()) phraseTimes_.erase(phraseTimes_.begin());
    }
    // The number of phrases this block ended, even if some of them were just dropped from the
    // queue.
    return phrases.size();
}

void InterpreterIntake::noteLevel(std::span<const float> samples) {
    // A bar shows the loudest block since the last bar, not an average over them.
    levelPeak_ = std::max(levelPeak_, Dictation::rmsLevel(samples));
    levelSamples_ += samples.size();
    // A bar stands for at least 0.1 s. One block of 4000 samples still gives a single bar, as the
    // count restarts at zero and carries nothing over.
    if (levelSamples_ < levelSamplesPerBar) return;
    const auto& levels = shown_.levels();
    InterpreterObserved::Levels next{};
    std::copy(levels.begin() + 1, levels.end(), next.begin());
    next.back() = levelPeak_;
    levelPeak_ = 0;
    levelSamples_ = 0;
    shown_.levels.assign(next);
}

void InterpreterIntake::queuePhrase(std::vector<float> phrase) {
    if (shown_.debugLatency()) {
        // With 80000 samples heard and a phrase of 32000, the phrase is noted as lying from 3.0 s
        // to 5.0 s. The end is that of the block that closed it.
        const double end = static_cast<double>(samples_) / sampleRate;
        phraseTimes_.emplace_back(end - static_cast<double>(phrase.size()) / sampleRate, end);
    }
    queue_.push_back(std::move(phrase));
    phraseEnds_.push_back(clock_.date());
}

bool InterpreterIntake::drop(bool keepHeard, bool keepNoise) {
    bool queued = false;
    if (keepHeard) {
        // Speech shorter than half a second (8000 samples) is not queued. With `keepHeard` the
        // phrases already waiting stay too. This has to come before the segmenter is replaced
        // below, which loses the speech under way.
        if (auto phrase = segmenter_.closeCurrent(shortestKeptPhrase)) {
            queuePhrase(std::move(*phrase));
            queued = true;
        }
    } else {
        queue_.clear();
        phraseTimes_.clear();
        phraseEnds_.clear();
    }
    segmenter_ = keepNoise ? segmenter_.keepingNoise(segmenterOptions()) : SpeechSegmenter(segmenterOptions());
    return queued;
}

void InterpreterIntake::finish() {
    if (auto phrase = segmenter_.closeCurrent(shortestKeptPhrase)) {
        queue_.push_back(std::move(*phrase));
        phraseEnds_.push_back(clock_.date());
    }
    segmenter_ = SpeechSegmenter(segmenterOptions());
}

void InterpreterIntake::clear() {
    clearQueue();
    segmenter_ = SpeechSegmenter(segmenterOptions());
}

void InterpreterIntake::clearQueue() {
    queue_.clear();
    phraseTimes_.clear();
    phraseEnds_.clear();
}

void InterpreterIntake::keepNoise() { segmenter_ = segmenter_.keepingNoise(segmenterOptions()); }

std::optional<InterpreterIntake::Phrase> InterpreterIntake::take() {
    if (queue_.empty()) return std::nullopt;
    Phrase phrase{std::move(queue_.front()), clock_.date(), std::nullopt};
    queue_.erase(queue_.begin());
    if (!phraseEnds_.empty()) {
        phrase.end = phraseEnds_.front();
        phraseEnds_.erase(phraseEnds_.begin());
    }
    if (shown_.debugLatency() && !phraseTimes_.empty()) {
        phrase.times = phraseTimes_.front();
        phraseTimes_.erase(phraseTimes_.begin());
    }
    return phrase;
}

void InterpreterIntake::putBack(const Phrase& phrase) {
    // The phrase keeps its first end time, so a second recognition does not make it look newer.
    // The length bound is not checked here but when `hear` next queues a phrase.
    queue_.insert(queue_.begin(), phrase.samples);
    phraseEnds_.insert(phraseEnds_.begin(), phrase.end);
    if (phrase.times) phraseTimes_.insert(phraseTimes_.begin(), *phrase.times);
}

void InterpreterIntake::restartCounts() {
    peak_ = 0;
    samples_ = 0;
}

void InterpreterIntake::logSources(const std::string& source) {
    auto path = DebugEnvironment::value("TOLVEX_AUDIO_LOG");
    if (!path) return;
    const Clock::Date now = clock_.date();
    // The first call writes nothing; it only sets the time and sample count that the next line is
    // measured from.
    if (!audioLog_) {
        audioLog_ = AudioLog{now, samples_};
        return;
    }
    if (now - audioLog_->at < std::chrono::seconds(2)) return;
    // The audio heard since the last line, not since the start: 40000 more samples give 2.5 s.
    const double heard = static_cast<double>(samples_ - audioLog_->samples) / sampleRate;
    const float peak = std::exchange(recentPeak_, 0.0f);
    audioLog_ = AudioLog{now, samples_};
    char figures[64];
    std::snprintf(figures, sizeof figures, ": heard %.1f s, peak %.4f | ", heard, static_cast<double>(peak));
    const std::string line = InternetDate::format(now, false) + " source " + source + figures +
                             AudioProcesses::describe(AudioProcesses::active()) + "\n";
    if (path->starts_with("~")) path = std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + path->substr(1);
    appendPrivately(*path, line);  // never waits on what is at that place
}

}  // namespace tolvex
