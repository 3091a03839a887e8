/*
 * Regroups sample chunks of any size into whole frames and judges each frame as speech or quiet,
 * which opens, extends or ends a phrase. push() hands frames to onFrame(), which stores quiet as
 * pre-roll until speech opens a phrase, then closes it at a pause or cuts it when too long. An
 * empty frames_ means that no phrase is open. While one is, levels_ holds one entry per frame of
 * frames_, because both ways of ending a phrase turn level indexes into sample offsets.
 */
#include "Interpreter/SpeechSegmenter.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace {

// Must agree with SpeechSegmenter::frame: 480 samples at 16 kHz last 30 ms.
constexpr double frameMs = 30;
constexpr std::size_t prerollFrames = 10;
constexpr int tailFrames = 7;
constexpr std::size_t historyFrames = 100;
constexpr std::size_t leastHistory = 10;
constexpr std::size_t cutSearchFrames = 100;
constexpr double thresholdFloor = 0.006;
constexpr double noiseFactor = 3;
constexpr double lowestNoiseFloor = 0.0005;

// Root mean square, summed in double; the empty case is answered first to avoid dividing by zero.
double levelOf(std::span<const float> samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (const float sample : samples) sum += double(sample) * double(sample);
    return std::sqrt(sum / double(samples.size()));
}

// Keeps the last `count` frames of `samples`.
void keepLastFrames(std::vector<float>& samples, std::size_t count) {
    const std::size_t keep = count * SpeechSegmenter::frame;
    if (samples.size() > keep) samples.erase(samples.begin(), samples.end() - std::ptrdiff_t(keep));
}

}  // namespace

SpeechSegmenter::SpeechSegmenter(SegmenterOptions options) : options_(options) {}

// The clock starts anew as well, so msSinceSpeech() is infinite again until the new segmenter
// hears speech.
SpeechSegmenter SpeechSegmenter::keepingNoise(SegmenterOptions options) const {
    SpeechSegmenter fresh(options);
    fresh.noise_ = noise_;
    fresh.recentLevels_ = recentLevels_;
    return fresh;
}

std::vector<std::vector<float>> SpeechSegmenter::push(std::span<const float> samples) {
    std::vector<std::vector<float>> phrases;
    auto take = [&](std::span<const float> frameSamples) {
        if (auto phrase = onFrame(frameSamples)) phrases.push_back(std::move(*phrase));
    };
    // With 200 samples carried and 700 arriving, 280 complete the first frame and the other 420
    // become the new carry.
    if (!carry_.empty()) {
        const std::size_t topUp = std::min(frame - carry_.size(), samples.size());
        carry_.insert(carry_.end(), samples.begin(), samples.begin() + std::ptrdiff_t(topUp));
        samples = samples.subspan(topUp);
        if (carry_.size() < frame) return phrases;
        const std::vector<float> whole = std::move(carry_);
        carry_.clear();
        take(whole);
    }
    while (samples.size() >= frame) {
        take(samples.first(frame));
        samples = samples.subspan(frame);
    }
    carry_.assign(samples.begin(), samples.end());
    return phrases;
}

std::optional<std::vector<float>> SpeechSegmenter::onFrame(std::span<const float> samples) {
    clockMs_ += frameMs;
    const double level = levelOf(samples);
    // Every frame feeds the history before it is judged, speech included. Until ten levels are
    // held, noise_ keeps its former value.
    if (const auto floor = noiseFloor(recentLevels_, level, options_.maxNoiseFloor)) noise_ = *floor;
    // A noise floor of 0.004 gives a threshold of 0.012; one of 0.001 would give 0.003, so 0.006
    // applies instead.
    const bool speech = level > std::max(noiseFactor * noise_, thresholdFloor);
    if (speech) lastSpeechMs_ = clockMs_;

    if (frames_.empty()) {
        if (!speech) {
            preroll_.insert(preroll_.end(), samples.begin(), samples.end());
            keepLastFrames(preroll_, prerollFrames);
            return std::nullopt;
        }
        openPhrase();
    }
    frames_.insert(frames_.end(), samples.begin(), samples.end());
    levels_.push_back(level);
    if (speech) {
        ++speechFrames_;
        silentFrames_ = 0;
    } else {
        ++silentFrames_;
    }

    // The pause is tested first, so it wins when both limits are met. By default 20 silent frames
    // close a phrase, and 200 frames, pre-roll included, force a cut.
    if (silentFrames_ * frameMs >= options_.pauseMs) return closeAtPause();
    if (double(levels_.size()) * frameMs >= options_.maxSeconds * 1000) return cutAtQuietestFrame();
    return std::nullopt;
}

void SpeechSegmenter::openPhrase() {
    frames_ = std::move(preroll_);
    preroll_.clear();
    levels_.clear();
    // The pre-roll stores samples only, so its levels are computed again here. Its frames count
    // towards the phrase's length but not towards speechFrames_.
    for (std::size_t start = 0; start < frames_.size(); start += frame) {
        levels_.push_back(levelOf(std::span(frames_).subspan(start, frame)));
    }
    speechFrames_ = 0;
    silentFrames_ = 0;
}

std::optional<std::vector<float>> SpeechSegmenter::closeAtPause() {
    const std::size_t count = levels_.size();
    // With 50 frames, the last 20 silent, 37 stay in the phrase; of the 13 left over, the newest
    // 10 become pre-roll.
    const std::size_t keep = count - std::size_t(silentFrames_) + std::size_t(std::min(silentFrames_, tailFrames));
    const auto cut = frames_.begin() + std::ptrdiff_t(keep * frame);
    // Copied before the erase below, which removes these samples and invalidates `cut`.
    preroll_.assign(cut, frames_.end());
    keepLastFrames(preroll_, prerollFrames);
    frames_.erase(cut, frames_.end());

    // With the default 250 ms, 9 speech frames (270 ms) pass and 8 (240 ms) do not. A rejected
    // phrase still leaves its pre-roll behind.
    const bool enoughSpeech = speechFrames_ * frameMs >= options_.minSpeechMs;
    std::vector<float> phrase = std::move(frames_);
    frames_.clear();
    levels_.clear();
    speechFrames_ = 0;
    silentFrames_ = 0;
    if (!enoughSpeech) return std::nullopt;
    return phrase;
}

// The quietest of the last 100 frames (never the first frame) ends the phrase: the earliest of equally quiet
// frames, unless the last frame is among them.
std::vector<float> SpeechSegmenter::cutAtQuietestFrame() {
    const std::size_t count = levels_.size();
    const std::size_t from = count > cutSearchFrames + 1 ? count - cutSearchFrames : 1;
    std::size_t quietest = count - 1;
    for (std::size_t index = from; index < count; ++index) {
        if (levels_[index] < levels_[quietest]) quietest = index;
    }
    // The quietest frame goes with the phrase: at index 149 of 200, 150 frames leave and 50 stay
    // open.
    const auto cut = frames_.begin() + std::ptrdiff_t((quietest + 1) * frame);
    std::vector<float> phrase(frames_.begin(), cut);
    frames_.erase(frames_.begin(), cut);
    levels_.erase(levels_.begin(), levels_.begin() + std::ptrdiff_t(quietest + 1));
    // The remaining frames all count as speech, whatever their level, and a pause is measured from
    // zero again. If none remain, no phrase is open.
    speechFrames_ = int(levels_.size());
    silentFrames_ = 0;
    return phrase;
}

std::optional<std::vector<float>> SpeechSegmenter::current() const {
    if (frames_.empty() || speechFrames_ <= 0) return std::nullopt;
    return frames_;
}

std::optional<std::vector<float>> SpeechSegmenter::closeCurrent(std::size_t minSamples) {
    // Copied before the state is cleared, which happens even when the phrase proves too short. The
    // noise floor and the clock carry on.
    std::optional<std::vector<float>> phrase = current();
    frames_.clear();
    levels_.clear();
    speechFrames_ = 0;
    silentFrames_ = 0;
    preroll_.clear();
    carry_.clear();
    if (phrase && phrase->size() < minSamples) return std::nullopt;
    return phrase;
}

std::optional<double> SpeechSegmenter::noiseFloor(std::vector<double>& history, double level, double maxFloor) {
    history.push_back(level);
    if (history.size() > historyFrames) history.erase(history.begin(), history.end() - historyFrames);
    if (history.size() < leastHistory) return std::nullopt;
    // nth_element reorders its input, while `history` must stay oldest first for the trimming
    // above.
    std::vector<double> sorted = history;
    // 100 levels give index 10, the eleventh lowest; 10 levels give index 1.
    const auto percentile = sorted.begin() + std::ptrdiff_t(double(sorted.size()) * 0.1);
    std::nth_element(sorted.begin(), percentile, sorted.end());
    // The ceiling is applied last, so a `maxFloor` below 0.0005 wins.
    return std::min(std::max(*percentile, lowestNoiseFloor), maxFloor);
}

std::ostream& operator<<(std::ostream& out, const SegmenterOptions& segmenterOptions) {
    return FieldPrinter(out)("pauseMs", segmenterOptions.pauseMs)("maxSeconds", segmenterOptions.maxSeconds)(
               "minSpeechMs", segmenterOptions.minSpeechMs)("maxNoiseFloor", segmenterOptions.maxNoiseFloor)
        .done();
}

}  // namespace tolvex
