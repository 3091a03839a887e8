#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Interpreter/OwnVoiceCanceller.hpp"

namespace tolvex {
namespace {

constexpr std::size_t ovcChunk = 1600;  // 100 ms
constexpr double ovcRate = 16000;

std::vector<float> ovcNoise(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> samples(count);
    for (float& sample : samples) sample = uniform(generator);
    return samples;
}

// What the microphone hears of `reference` (played from time 0) in the chunk that ends at `end` seconds when the
// echo comes `lag` samples late, at `gain`.
std::vector<float> ovcEcho(const std::vector<float>& reference, double end, std::int64_t lag, float gain,
                           std::size_t count = ovcChunk) {
    const std::int64_t first = std::llround(end * ovcRate) - std::int64_t(count) - lag;
    std::vector<float> chunk(count);
    for (std::size_t i = 0; i < count; ++i) chunk[i] = gain * reference.at(std::size_t(first) + i);
    return chunk;
}

std::vector<float> ovcMix(const std::vector<float>& a, float gainA, const std::vector<float>& b, float gainB) {
    std::vector<float> mixed(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) mixed[i] = gainA * a[i] + gainB * b[i];
    return mixed;
}

using OvcResult = OwnVoiceCanceller::Result;

OvcResult ovcUnchanged(const std::vector<float>& chunk) { return {chunk, false, false, std::nullopt, std::nullopt}; }

double ovcLoudest(const std::vector<float>& samples) {
    double loudest = 0;
    for (const float sample : samples) loudest = std::max(loudest, double(std::abs(sample)));
    return loudest;
}

TEST(OwnVoiceCanceller, PassesChunksWithoutReferenceUnchanged) {
    const std::vector<float> chunk = ovcNoise(ovcChunk, 1);
    OwnVoiceCanceller canceller;
    EXPECT_EQ(canceller.processEndingAt(chunk, 3), ovcUnchanged(chunk));
    canceller.reference({}, 2.5);
    EXPECT_EQ(canceller.processEndingAt(chunk, 3), ovcUnchanged(chunk));
    // Played more than the longest delay before the chunk, or after it.
    canceller.reference(ovcNoise(16000, 2), 0.5);
    canceller.reference(ovcNoise(16000, 3), 3.01);
    EXPECT_EQ(canceller.processEndingAt(chunk, 3), ovcUnchanged(chunk));
    EXPECT_EQ(canceller.processEndingAt({}, 1), ovcUnchanged({}));
    EXPECT_FALSE(canceller.delaySamples());
}

TEST(OwnVoiceCanceller, FindsTheDelayOfHalfTheReferenceAndTakesItOut) {
    const std::vector<float> reference = ovcNoise(6 * 16000, 4);
    OwnVoiceCanceller canceller;
    canceller.reference(reference, 0);
    const std::vector<float> chunk = ovcEcho(reference, 5, 3200, 0.5f);
    const OvcResult result = canceller.processEndingAt(chunk, 5);
    EXPECT_TRUE(result.voiceInChunk);
    EXPECT_TRUE(result.cleaned);
    EXPECT_EQ(result.delaySeconds, 0.2);
    EXPECT_LT(ovcLoudest(result.samples), 1e-6);
    ASSERT_TRUE(result.reductionDb);
    EXPECT_GT(*result.reductionDb, 80);
    EXPECT_EQ(canceller.delaySamples(), 3200);
}

TEST(OwnVoiceCanceller, TracksAKnownDelayWithin400Samples) {
    const std::vector<float> reference = ovcNoise(6 * 16000, 5);
    struct TrackCase {
        std::int64_t lag;
        bool found;
    };
    for (const auto& [lag, found] : {TrackCase{2800, true}, TrackCase{3600, true}, TrackCase{3000, true},
                                     TrackCase{2799, false}, TrackCase{3601, false}, TrackCase{9000, false}}) {
        SCOPED_TRACE("lag " + std::to_string(lag));
        OwnVoiceCanceller canceller;
        canceller.reference(reference, 0);
        canceller.processEndingAt(ovcEcho(reference, 5, 3200, 0.5f), 5);
        // A chunk without echo runs the wide search, which then waits 0.3 s.
        const OvcResult unrelated = canceller.processEndingAt(ovcNoise(ovcChunk, 6), 5.05);
        EXPECT_TRUE(unrelated.voiceInChunk);
        EXPECT_EQ(canceller.delaySamples(), 3200);

        // Two chunks at the new lag: the first is cleaned there, the second moves the delay.
        for (const double end : {5.25, 5.3}) {
            const OvcResult result = canceller.processEndingAt(ovcEcho(reference, end, lag, 0.5f), end);
            EXPECT_EQ(result.delaySeconds == double(lag) / ovcRate, found);
            if (found) {
                EXPECT_LT(ovcLoudest(result.samples), 1e-6);
            }
            EXPECT_EQ(canceller.delaySamples(), found && end == 5.3 ? lag : 3200);
        }
    }
}

TEST(OwnVoiceCanceller, HandsBackSilentChunksAsCleaned) {
    const std::vector<float> reference = ovcNoise(6 * 16000, 7);
    const std::vector<float> silence(ovcChunk, 0.0f);
    OwnVoiceCanceller canceller;
    canceller.reference(reference, 0);
    EXPECT_EQ(canceller.processEndingAt(silence, 4), (OvcResult{silence, true, true, 0.0, std::nullopt}));
    canceller.processEndingAt(ovcEcho(reference, 5, 3200, 0.5f), 5);
    EXPECT_EQ(canceller.processEndingAt(silence, 5.1), (OvcResult{silence, true, true, 0.0, 0.2}));
    // The reference has ended at the known delay, though it still plays within the last second.
    const std::vector<float> chunk = ovcNoise(ovcChunk, 8);
    EXPECT_EQ(canceller.processEndingAt(chunk, 6.5), ovcUnchanged(chunk));
}

TEST(OwnVoiceCanceller, CleansWeakEchoesAtTheKnownDelayAndSearchesWideAtMostEvery300Ms) {
    const std::vector<float> reference = ovcNoise(12 * 16000, 9);
    OwnVoiceCanceller canceller;
    canceller.reference(reference, 0);
    canceller.processEndingAt(ovcEcho(reference, 10, 3200, 0.5f), 10);

    struct WeakStep {
        double end;
        std::int64_t otherLag;  // where the rest of the chunk comes from; 0: sound that was never played
        std::int64_t used;      // the lag the chunk is cleaned at
        std::int64_t delay;     // known afterwards
        double minDb;
        double maxDb;
    };
    // A third of the chunk (correlation about 0.3) echoes at the known delay. The wide search at 10.0625 finds
    // nothing better; at 10.3125 it may not run yet, at 10.375 it finds the rest of the chunk at lag 9000, where the
    // next chunk finds it again without a wide search and so moves the delay.
    const std::vector<WeakStep> steps{
        {10.0625, 0, 3200, 3200, 0.2, 0.7},
        {10.3125, 9000, 3200, 3200, 0.2, 0.7},
        {10.375, 9000, 9000, 3200, 9.5, 11.5},
        {10.475, 9000, 9000, 9000, 9.5, 11.5},
    };
    for (const WeakStep& step : steps) {
        SCOPED_TRACE(step.end);
        const std::vector<float> rest = step.otherLag ? ovcEcho(reference, step.end, step.otherLag, 1)
                                                      : ovcNoise(ovcChunk, unsigned(step.end * 100));
        const std::vector<float> chunk = ovcMix(ovcEcho(reference, step.end, 3200, 1), 0.3f, rest, 0.954f);
        const OvcResult result = canceller.processEndingAt(chunk, step.end);
        EXPECT_TRUE(result.cleaned);
        EXPECT_NE(result.samples, chunk);
        EXPECT_EQ(result.delaySeconds, double(step.used) / ovcRate);
        EXPECT_EQ(canceller.delaySamples(), step.delay);
        ASSERT_TRUE(result.reductionDb);
        EXPECT_GT(*result.reductionDb, step.minDb);
        EXPECT_LT(*result.reductionDb, step.maxDb);
    }
}

TEST(OwnVoiceCanceller, MovesTheDelayOnlyWhenTheWideSearchIsClearlyBetter) {
    // One-second chunks of reference-like noise, so that the correlations come within about 0.01 of the parts.
    constexpr std::size_t second = 16000;
    const std::vector<float> reference = ovcNoise(12 * 16000, 14);
    struct WideCase {
        float tracked;  // part of the chunk echoing at the known delay
        float other;    // part echoing at lag 9000; the rest was never played
        std::int64_t delay;
    };
    for (const auto& [tracked, other, delay] : {WideCase{0.44f, 0.51f, 3200}, WideCase{0.4f, 0.6f, 9000}}) {
        SCOPED_TRACE(other);
        OwnVoiceCanceller canceller;
        canceller.reference(reference, 0);
        canceller.processEndingAt(ovcEcho(reference, 10, 3200, 0.5f), 10);
        const float rest = std::sqrt(1 - tracked * tracked - other * other);
        // The second chunk confirms a move.
        for (const double end : {11.0, 12.0}) {
            const std::vector<float> chunk = ovcMix(ovcMix(ovcEcho(reference, end, 3200, 1, second), tracked,
                                                           ovcEcho(reference, end, 9000, 1, second), other),
                                                    1, ovcNoise(second, unsigned(end)), rest);
            const OvcResult result = canceller.processEndingAt(chunk, end);
            EXPECT_TRUE(result.cleaned);
            EXPECT_EQ(result.delaySeconds, double(delay) / ovcRate);
            EXPECT_EQ(canceller.delaySamples(), end == 12 ? delay : 3200);
        }
    }
}

TEST(OwnVoiceCanceller, HoldsTheDelayThroughAStrayChunkAndFollowsAMoveThatLasts) {
    // 100 ms chunks after the delay of 3200 samples is known: the lag each echoes at, and the delay known after each.
    struct MoveCase {
        const char* name;
        std::vector<std::int64_t> lags;
        std::vector<std::int64_t> delays;
    };
    const std::vector<MoveCase> cases{
        {"a shift of a few samples is followed at once", {3204, 3199}, {3204, 3199}},
        {"one stray chunk leaves the delay", {3300, 3200, 3300, 3200}, {3200, 3200, 3200, 3200}},
        {"a move that lasts is followed at its second chunk", {3300, 3300, 3300}, {3200, 3300, 3300}},
        {"a move that settles by a few samples too", {2900, 2904, 2904}, {3200, 2904, 2904}},
        {"a move beyond the tracked lags, without a second wide search", {9000, 9000}, {3200, 9000}},
        {"two stray chunks that disagree", {3300, 3500, 3200}, {3200, 3200, 3200}},
    };
    const std::vector<float> reference = ovcNoise(8 * 16000, 16);
    for (const MoveCase& move : cases) {
        SCOPED_TRACE(move.name);
        OwnVoiceCanceller canceller;
        canceller.reference(reference, 0);
        canceller.processEndingAt(ovcEcho(reference, 5, 3200, 0.5f), 5);
        for (std::size_t k = 0; k < move.lags.size(); ++k) {
            SCOPED_TRACE("chunk " + std::to_string(k));
            const double end = 5.1 + 0.1 * double(k);
            const OvcResult result = canceller.processEndingAt(ovcEcho(reference, end, move.lags[k], 0.5f), end);
            // Each chunk is cleaned where its echo is, moved or not.
            EXPECT_EQ(result.delaySeconds, double(move.lags[k]) / ovcRate);
            EXPECT_LT(ovcLoudest(result.samples), 1e-6);
            EXPECT_EQ(canceller.delaySamples(), move.delays[k]);
        }
    }
}

TEST(OwnVoiceCanceller, ForgetsReferenceOlderThan30Seconds) {
    const std::vector<float> played = ovcNoise(16000, 10);  // from 0 to 1 s
    struct ForgetCase {
        double laterStart;
        bool remembered;
    };
    for (const auto& [laterStart, remembered] :
         {ForgetCase{30.5, true}, ForgetCase{31, true}, ForgetCase{31.5, false}}) {
        SCOPED_TRACE(laterStart);
        OwnVoiceCanceller canceller;
        canceller.reference(played, 0);
        canceller.reference(ovcNoise(1600, 11), laterStart);
        const OvcResult result = canceller.processEndingAt(ovcEcho(played, 1, 3200, 0.5f), 1);
        EXPECT_EQ(result.voiceInChunk, remembered);
        EXPECT_EQ(result.delaySeconds, remembered ? std::optional(0.2) : std::nullopt);
    }
}

TEST(OwnVoiceCanceller, TimesLateReadsByTheEarliestStartOfTheLast8Seconds) {
    // Chunks of 100 ms captured from 2 s on: the first read on time, one 50 ms late, the others 20 ms late. Once
    // the read on time is more than 8 s old, the 20 ms become part of the delay.
    const std::vector<float> reference = ovcNoise(12 * 16000, 12);
    OwnVoiceCanceller canceller;
    canceller.reference(reference, 0);
    for (int k = 0; k < 90; ++k) {
        const double end = 2 + (k + 1) * 0.1;
        const double late = k == 0 ? 0 : k == 5 ? 0.05 : 0.02;
        SCOPED_TRACE("chunk " + std::to_string(k));
        const OvcResult result = canceller.processReadAt(ovcEcho(reference, end, 3200, 0.5f), end + late);
        EXPECT_EQ(result.delaySeconds, k < 80 ? 0.2 : 0.22);
        EXPECT_TRUE(result.cleaned);
    }
    canceller.reset();
    EXPECT_FALSE(canceller.delaySamples());
    const std::vector<float> chunk = ovcEcho(reference, 5, 3200, 0.5f);
    EXPECT_EQ(canceller.processReadAt(chunk, 5), ovcUnchanged(chunk));
}

TEST(OwnVoiceCanceller, FindsTheDelayWhilePlaybackAndCaptureRunOnTwoThreads) {
    // Playback hands over 20 ms blocks up to half a second ahead of the capture; capture takes each 100 ms chunk,
    // echoed 150 ms late, once the sound in it has played.
    constexpr std::size_t block = 320;
    constexpr std::int64_t lag = 2400;
    constexpr int chunks = 40;
    const std::vector<float> reference = ovcNoise(6 * 16000, 13);
    OwnVoiceCanceller canceller;
    std::atomic<std::size_t> playedSamples{0};
    std::atomic<int> capturedChunks{0};
    auto chunkEnd = [](int k) { return 1.2 + k * 0.1; };
    std::jthread playback([&] {
        for (std::size_t start = 0; start + block <= reference.size(); start += block) {
            while (capturedChunks.load() < chunks && double(start) / ovcRate > chunkEnd(capturedChunks.load()) + 0.5) {
                std::this_thread::yield();
            }
            canceller.reference(std::span(reference).subspan(start, block), double(start) / ovcRate);
            playedSamples.store(start + block);
        }
    });
    std::vector<OvcResult> results;
    std::jthread capture([&] {
        for (int k = 0; k < chunks; ++k) {
            const double end = chunkEnd(k);
            while (double(playedSamples.load()) / ovcRate < end) std::this_thread::yield();
            results.push_back(canceller.processEndingAt(ovcEcho(reference, end, lag, 0.7f), end));
            capturedChunks.store(k + 1);
        }
    });
    capture.join();
    playback.join();
    ASSERT_EQ(results.size(), std::size_t(chunks));
    for (std::size_t k = 0; k < results.size(); ++k) {
        SCOPED_TRACE("chunk " + std::to_string(k));
        EXPECT_TRUE(results[k].cleaned);
        EXPECT_EQ(results[k].delaySeconds, double(lag) / ovcRate);
        EXPECT_LT(ovcLoudest(results[k].samples), 1e-5);
    }
    EXPECT_EQ(canceller.delaySamples(), lag);
}

}  // namespace
}  // namespace tolvex
