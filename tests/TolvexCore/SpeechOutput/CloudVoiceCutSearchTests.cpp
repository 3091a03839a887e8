#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "SpeechOutput/CloudVoice.hpp"

// The cut search against the plain search over every combination of quiet runs, on layouts small enough for it.
namespace tolvex {
namespace {

constexpr int rate = 1000;  // 10 samples a frame
constexpr std::size_t frameLength = 10;

// Loud (1) and quiet (0) stretches, in frames.
struct Layout {
    std::vector<std::pair<bool, int>> stretches;

    void add(bool loud, int frames) { stretches.emplace_back(loud, frames); }

    std::vector<float> samples() const {
        std::vector<float> out;
        for (const auto& [loud, frames] : stretches)
            out.resize(out.size() + static_cast<std::size_t>(frames) * frameLength, loud ? 1.0f : 0.0f);
        return out;
    }
};

struct Oracle {
    std::optional<std::vector<std::size_t>> cuts;
    int bestChoices = 0;  // how many choices share the best cost
};

// Every combination of runs in lexicographic order, in double precision, as the search is defined. Costs that are
// equal in exact arithmetic may differ in their last bits here, so costs within 1e-14 count as equal (and a
// deviation within 1e-12 of the limit as at the limit). Distinct costs of these layouts differ by at least
// 1 ÷ (15000 × (span × weight sum)²) > 2e-13, since span × weight sum stays below 15000.
Oracle bruteForce(const std::vector<float>& samples, const std::vector<int>& weights) {
    const int weightSum = std::accumulate(weights.begin(), weights.end(), 0);
    const std::size_t frames = samples.size() / frameLength;
    if (weights.size() < 2 || weightSum < 1 || frames < 41) return {};
    std::vector<double> energies(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (std::size_t k = 0; k < frameLength; ++k)
            sum += samples[f * frameLength + k] * samples[f * frameLength + k];
        energies[f] = std::sqrt(sum / frameLength);
    }
    auto sorted = energies;
    std::sort(sorted.begin(), sorted.end());
    const double threshold = 0.12 * sorted[3 * frames / 4];
    std::vector<std::size_t> loud;
    for (std::size_t f = 0; f < frames; ++f)
        if (energies[f] >= threshold) loud.push_back(f);
    if (loud.size() < 2) return {};
    const std::size_t first = loud.front(), last = loud.back();

    std::vector<std::pair<std::size_t, std::size_t>> runs;  // start, length
    std::size_t start = 0, length = 0;
    for (std::size_t f = first; f <= last; ++f) {
        if (energies[f] < threshold) {
            if (length == 0) start = f;
            ++length;
        } else {
            if (length >= 12) runs.emplace_back(start, length);
            length = 0;
        }
    }
    const std::size_t n = weights.size();
    if (runs.size() < n - 1 || runs.size() > 40) return {};

    const double span = static_cast<double>(last - first);
    EXPECT_LT(span * weightSum, 15000) << "the layout is too large for the tolerances";
    std::vector<std::size_t> choice(n - 1);
    std::iota(choice.begin(), choice.end(), 0);
    std::optional<double> kept;
    std::vector<std::size_t> keptCuts;
    std::vector<double> costs;
    while (true) {
        std::vector<double> bounds{static_cast<double>(first)};
        double bonus = 0;
        for (const auto run : choice) {
            bounds.push_back(static_cast<double>(runs[run].first + runs[run].second / 2));
            bonus += static_cast<double>(std::min<std::size_t>(runs[run].second, 60)) / 60;
        }
        bounds.push_back(static_cast<double>(last));
        double worst = 0, squares = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double deviation = (bounds[i + 1] - bounds[i]) / span - static_cast<double>(weights[i]) / weightSum;
            worst = std::max(worst, std::abs(deviation));
            squares += deviation * deviation;
        }
        if (worst <= 0.25 + 1e-12) {
            const double cost = squares - 0.004 * bonus;
            costs.push_back(cost);
            if (!kept || cost < *kept - 1e-14) {
                kept = cost;
                keptCuts.clear();
                for (const auto run : choice)
                    keptCuts.push_back((runs[run].first + runs[run].second / 2) * frameLength);
            }
        }
        // The next combination in lexicographic order.
        std::size_t i = n - 1;
        while (i > 0 && choice[i - 1] == runs.size() - (n - 1) + (i - 1)) --i;
        if (i == 0) break;
        ++choice[i - 1];
        for (std::size_t j = i; j < n - 1; ++j) choice[j] = choice[j - 1] + 1;
    }
    if (!kept) return {};
    const int best = static_cast<int>(
        std::count_if(costs.begin(), costs.end(), [&](double cost) { return std::abs(cost - *kept) <= 1e-14; }));
    return {keptCuts, best};
}

// Speech of `runs` pauses (13 to 29 frames, odd so that each has a middle frame) between loud stretches (20 to 40
// frames, some broken by a gap too short to cut in), with a little silence at both ends.
Layout randomLayout(std::mt19937& random, int runs) {
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Layout layout;
    layout.add(false, between(0, 5));
    for (int i = 0; i <= runs; ++i) {
        if (i > 0) layout.add(false, 2 * between(6, 14) + 1);
        const int loud = between(20, 40);
        if (loud >= 30 && between(0, 1) == 1) {
            layout.add(true, loud / 2);
            layout.add(false, between(2, 8));
            layout.add(true, loud - loud / 2);
        } else {
            layout.add(true, loud);
        }
    }
    layout.add(false, between(0, 5));
    return layout;
}

// The same speech forwards and then backwards around a middle pause, so that mirrored choices cost the same.
Layout mirrored(const Layout& half, int middle) {
    Layout whole = half;
    whole.add(false, middle);
    whole.stretches.insert(whole.stretches.end(), half.stretches.rbegin(), half.stretches.rend());
    return whole;
}

TEST(CloudVoiceCutSearch, AgreesWithTheSearchOverEveryCombination) {
    std::mt19937 random(20240611);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int compared = 0, found = 0, ties = 0;
    for (int round = 0; round < 3000; ++round) {
        const bool symmetric = round % 3 == 0;
        const int runs = between(1, 8);
        const auto layout = symmetric ? mirrored(randomLayout(random, (runs - 1) / 2), 2 * between(6, 14) + 1)
                                      : randomLayout(random, runs);
        const auto texts = static_cast<std::size_t>(between(2, std::min(runs + 2, 5)));
        std::vector<int> weights(texts);
        for (auto& weight : weights) weight = between(1, 4);
        if (symmetric)  // read alike from both ends
            for (std::size_t i = 0; i < texts / 2; ++i) weights[texts - 1 - i] = weights[i];

        const auto samples = layout.samples();
        const auto expected = bruteForce(samples, weights);
        const auto actual = CloudVoice::cuts(samples, rate, weights);
        ASSERT_EQ(actual, expected.cuts) << "round " << round;
        ++compared;
        found += expected.cuts.has_value();
        ties += expected.bestChoices > 1;
    }
    // The rounds must have exercised both answers and choices among equal costs.
    EXPECT_GT(found, compared / 4);
    EXPECT_GT(compared - found, compared / 20);
    EXPECT_GT(ties, 50);
}

TEST(CloudVoiceCutSearch, EqualCostsKeepTheEarliestChoice) {
    // Two equal texts and two pauses placed alike on either side of the middle (frames 40...60 and 81...101 of
    // 0...141): both single cuts cost the same.
    Layout layout;
    for (const auto& [loud, frames] :
         std::vector<std::pair<bool, int>>{{true, 40}, {false, 21}, {true, 20}, {false, 21}, {true, 40}}) {
        layout.add(loud, frames);
    }
    const auto samples = layout.samples();
    const auto expected = bruteForce(samples, {1, 1});
    EXPECT_EQ(expected.bestChoices, 2);
    EXPECT_EQ(CloudVoice::cuts(samples, rate, {1, 1}), std::vector<std::size_t>{50 * frameLength});
    EXPECT_EQ(CloudVoice::cuts(samples, rate, {1, 1}), expected.cuts);
}

TEST(CloudVoiceCutSearch, FindsTwentySentencesAmongFortyPauses) {
    // Twenty sentences of 20 frames for each unit of weight, counted from pause middle to pause middle, with pauses
    // of 40 frames between them and decoy pauses of 12 frames inside them (two in the first): 19 + 21 = 40 runs, far
    // more combinations than could be tried one by one. Only the real pauses split the speech by the weights.
    std::mt19937 random(7);
    std::vector<int> weights(20);
    for (auto& weight : weights) weight = std::uniform_int_distribution<int>(3, 9)(random);
    Layout layout;
    std::vector<std::size_t> expected;
    std::size_t frame = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const int decoys = i == 0 ? 2 : 1;
        const int pauseHalves = i == 0 || i + 1 == weights.size() ? 20 : 40;
        const int loud = 20 * weights[i] - pauseHalves - 12 * decoys;
        for (int part = 0; part <= decoys; ++part) {
            if (part > 0) layout.add(false, 12);
            layout.add(true, loud / (decoys + 1) + (part == decoys ? loud % (decoys + 1) : 0));
        }
        frame += static_cast<std::size_t>(loud + 12 * decoys);
        if (i + 1 < weights.size()) {
            layout.add(false, 40);
            expected.push_back((frame + 20) * frameLength);
            frame += 40;
        }
    }
    EXPECT_EQ(CloudVoice::cuts(layout.samples(), rate, weights), expected);
}

}  // namespace
}  // namespace tolvex
