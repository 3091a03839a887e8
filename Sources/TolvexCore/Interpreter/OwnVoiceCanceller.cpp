#include "Interpreter/OwnVoiceCanceller.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace {

constexpr std::int64_t maxLag = std::int64_t(OwnVoiceCanceller::maxDelaySeconds * OwnVoiceCanceller::sampleRate);
constexpr std::int64_t trackLags = std::int64_t(OwnVoiceCanceller::trackSeconds * OwnVoiceCanceller::sampleRate);
constexpr double silentEnergy = 1e-9;
constexpr double wideSearchInterval = 0.3;
constexpr double wideImprovement = 0.1;
constexpr double weakCorrelation = 0.1;
constexpr double readMemorySeconds = 8;
constexpr double residualFloor = 1e-12;

// Sums in 32-bit as the subtraction needs, in separate lanes so that the compiler can vectorise the loop.
constexpr std::size_t lanes = 8;

float dot(const float* a, const float* b, std::size_t count) {
    float partial[lanes] = {};
    std::size_t i = 0;
    for (; i + lanes <= count; i += lanes) {
        for (std::size_t lane = 0; lane < lanes; ++lane) partial[lane] += a[i + lane] * b[i + lane];
    }
    float sum = 0;
    for (const float lane : partial) sum += lane;
    for (; i < count; ++i) sum += a[i] * b[i];
    return sum;
}

float sumOfSquares(std::span<const float> samples) { return dot(samples.data(), samples.data(), samples.size()); }

// Energies of every `count`-sample stretch of `window` from running sums: squares in 32-bit, sums in 64-bit.
std::vector<double> runningSquares(const std::vector<float>& window) {
    std::vector<double> sums(window.size() + 1, 0);
    for (std::size_t i = 0; i < window.size(); ++i) sums[i + 1] = sums[i] + double(window[i] * window[i]);
    return sums;
}

}  // namespace

void OwnVoiceCanceller::reset() {
    std::lock_guard guard(lock_);
    segments_.clear();
    delaySamples_.reset();
    movedTo_.reset();
    received_ = 0;
    lastWideSearch_ = -std::numeric_limits<double>::infinity();
    bases_.clear();
}

void OwnVoiceCanceller::reference(std::span<const float> samples, double startingAt) {
    if (samples.empty()) return;
    std::lock_guard guard(lock_);
    segments_.push_back({startingAt, std::vector<float>(samples.begin(), samples.end())});
    std::erase_if(segments_, [&](const Segment& segment) {
        return segment.start + double(segment.samples.size()) / sampleRate < startingAt - keepSeconds;
    });
}

OwnVoiceCanceller::Result OwnVoiceCanceller::processEndingAt(std::span<const float> chunk, double endingAt) {
    std::lock_guard guard(lock_);
    return processLocked(chunk, endingAt);
}

OwnVoiceCanceller::Result OwnVoiceCanceller::processReadAt(std::span<const float> chunk, double readAt) {
    std::lock_guard guard(lock_);
    received_ += std::int64_t(chunk.size());
    const double capturedSeconds = double(received_) / sampleRate;
    bases_.push_back({readAt, readAt - capturedSeconds});
    std::erase_if(bases_, [&](const ReadEstimate& estimate) { return estimate.at < readAt - readMemorySeconds; });
    // A chunk read late gives a late start; the earliest start is the least delayed estimate.
    const auto earliest = std::ranges::min_element(bases_, {}, &ReadEstimate::base);
    return processLocked(chunk, capturedSeconds + earliest->base);
}

std::optional<std::int64_t> OwnVoiceCanceller::delaySamples() const {
    std::lock_guard guard(lock_);
    return delaySamples_;
}

std::optional<std::vector<float>> OwnVoiceCanceller::referenceWindow(std::size_t count, double endingAt) const {
    std::vector<float> window(count, 0.0f);
    const double windowStart = endingAt - double(count) / sampleRate;
    bool any = false;
    for (const Segment& segment : segments_) {
        const auto offset = std::int64_t(std::round((segment.start - windowStart) * sampleRate));
        const std::int64_t from = std::max<std::int64_t>(offset, 0);
        const std::int64_t to = std::min(offset + std::int64_t(segment.samples.size()), std::int64_t(count));
        for (std::int64_t i = from; i < to; ++i) window[std::size_t(i)] += segment.samples[std::size_t(i - offset)];
        any = any || from < to;
    }
    if (!any) return std::nullopt;
    return window;
}

OwnVoiceCanceller::Result OwnVoiceCanceller::processLocked(std::span<const float> chunk, double endingAt) {
    const Result plain{std::vector<float>(chunk.begin(), chunk.end()), false, false, std::nullopt, std::nullopt};
    const std::size_t n = chunk.size();
    if (n == 0) return plain;
    const std::optional<std::vector<float>> window = referenceWindow(n + std::size_t(maxLag), endingAt);
    if (!window) return plain;
    // The window samples that line up with the chunk when the echo comes `lag` samples late.
    auto atLag = [&](std::int64_t lag) { return window->data() + (maxLag - lag); };

    std::int64_t first = 0;
    std::int64_t last = maxLag;
    if (delaySamples_) {
        if (sumOfSquares(std::span(atLag(*delaySamples_), n)) <= silentEnergy) return plain;
        first = std::max<std::int64_t>(*delaySamples_ - trackLags, 0);
        last = std::min(*delaySamples_ + trackLags, maxLag);
    }

    const float energy = sumOfSquares(chunk);
    if (energy <= silentEnergy) {
        Result silent{plain.samples, true, true, 0.0, std::nullopt};
        if (delaySamples_) silent.delaySeconds = double(*delaySamples_) / sampleRate;
        return silent;
    }

    const std::vector<double> squares = runningSquares(*window);
    auto search = [&](std::int64_t from, std::int64_t to) {
        Match best;
        for (std::int64_t lag = from; lag <= to; ++lag) {
            const std::size_t start = std::size_t(maxLag - lag);
            const double lagEnergy = squares[start + n] - squares[start];
            if (lagEnergy <= silentEnergy) continue;
            const double correlation = dot(atLag(lag), chunk.data(), n) / std::sqrt(lagEnergy * energy);
            if (correlation > best.correlation) best = {lag, correlation};
        }
        return best;
    };
    Match best = search(first, last);
    if (movedTo_) {
        // The lag a jump moved to is searched too, so that the next chunk can confirm it.
        const Match moved =
            search(std::max<std::int64_t>(*movedTo_ - trackLags, 0), std::min(*movedTo_ + trackLags, maxLag));
        if (moved.correlation > best.correlation) best = moved;
    }
    if (delaySamples_ && best.correlation < minimumCorrelation && endingAt - lastWideSearch_ > wideSearchInterval) {
        lastWideSearch_ = endingAt;
        const Match wide = search(0, maxLag);
        if (wide.correlation >= minimumCorrelation && wide.correlation > best.correlation + wideImprovement) {
            best = wide;
        }
    }
    if (best.correlation <= 0) return Result{plain.samples, true, false, std::nullopt, std::nullopt};

    const float* ref = atLag(best.lag);
    const float refEnergy = dot(ref, ref, n);
    const float gain = refEnergy > 0 ? std::max(dot(chunk.data(), ref, n) / refEnergy, 0.0f) : 0.0f;
    std::vector<float> cleaned(chunk.begin(), chunk.end());
    for (std::size_t i = 0; i < n; ++i) cleaned[i] -= gain * ref[i];
    const double residual = sumOfSquares(cleaned);
    const double reductionDb = 10 * std::log10(double(energy) / std::max(residual, residualFloor));

    bool useCleaned = false;
    if (best.correlation >= minimumCorrelation) {
        confirm(best.lag);
        useCleaned = true;
    } else {
        useCleaned = delaySamples_ && best.correlation >= weakCorrelation;
    }
    return Result{useCleaned ? std::move(cleaned) : plain.samples, true, useCleaned, reductionDb,
                  double(best.lag) / sampleRate};
}

void OwnVoiceCanceller::confirm(std::int64_t lag) {
    auto near = [&](const std::optional<std::int64_t>& known) {
        return known && std::abs(lag - *known) <= shiftSamples;
    };
    if (!delaySamples_ || near(delaySamples_) || near(movedTo_)) {
        delaySamples_ = lag;
        movedTo_.reset();
    } else {
        movedTo_ = lag;
    }
}

std::ostream& operator<<(std::ostream& out, const OwnVoiceCanceller::Result& result) {
    return FieldPrinter(out)("samples", result.samples)("voiceInChunk", result.voiceInChunk)("cleaned", result.cleaned)(
               "reductionDb", result.reductionDb)("delaySeconds", result.delaySeconds)
        .done();
}

}  // namespace tolvex
