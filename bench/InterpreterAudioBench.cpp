// The interpreter's audio work on one core, each as a fraction of real time: the own-voice canceller's full search
// of a 100 ms chunk (no delay known yet: every lag up to one second) and a tracked chunk of 100 ms, and the phrase
// segmenter and the speech leveller per second of audio. Goal for the full search: at most 1.5 times the time of
// 16,001 plain dot products of the chunk's length, since it runs on every chunk while the voice plays into
// headphones, where no echo ever confirms a delay.
//
//   bench_interpreter_audio [rounds]
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <span>
#include <vector>

#include "BenchSupport.hpp"
#include "Interpreter/OwnVoiceCanceller.hpp"
#include "Interpreter/SpeechLeveler.hpp"
#include "Interpreter/SpeechSegmenter.hpp"

namespace {

using namespace tolvex;

constexpr std::size_t rate = 16000;
constexpr std::size_t chunk = 1600;  // 100 ms
constexpr std::size_t lags = 16001;

std::vector<float> noise(std::size_t count, unsigned seed, float amplitude) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    std::vector<float> samples(count);
    for (float& sample : samples) sample = uniform(generator);
    return samples;
}

// Keeps a result alive so that the compiler cannot drop the work that made it.
volatile float sink;

double fullSearchMs(int rounds, const std::vector<float>& reference, const std::vector<float>& heard) {
    std::vector<double> times;
    OwnVoiceCanceller canceller;
    for (int round = 0; round < rounds; ++round) {
        canceller.reset();
        canceller.reference(reference, 0);
        times.push_back(bench::milliseconds([&] { sink = canceller.processEndingAt(heard, 3).samples[0]; }));
    }
    return bench::median(times);
}

double trackedMs(int rounds, const std::vector<float>& reference) {
    OwnVoiceCanceller canceller;
    canceller.reference(reference, 0);
    auto echo = [&](double end) {
        const auto first = std::size_t(end * rate) - chunk - 3200;
        return std::vector<float>(reference.begin() + std::ptrdiff_t(first),
                                  reference.begin() + std::ptrdiff_t(first + chunk));
    };
    canceller.processEndingAt(echo(2), 2);
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const double end = 2.1 + 0.1 * (round % 20);
        const std::vector<float> heard = echo(end);
        times.push_back(bench::milliseconds([&] { sink = canceller.processEndingAt(heard, end).samples[0]; }));
    }
    return bench::median(times);
}

// The yardstick: 16,001 dot products of the chunk's length over a window of the reference.
double plainDotsMs(int rounds, const std::vector<float>& reference, const std::vector<float>& heard) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        times.push_back(bench::milliseconds([&] {
            float total = 0;
            for (std::size_t lag = 0; lag < lags; ++lag) {
                total +=
                    std::transform_reduce(heard.begin(), heard.end(), reference.begin() + std::ptrdiff_t(lag), 0.0f);
            }
            sink = total;
        }));
    }
    return bench::median(times);
}

// Milliseconds per second of audio, over `seconds` of it handed over in 20 ms blocks.
template <typename Work>
double perSecondMs(int rounds, const std::vector<float>& audio, Work work) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        times.push_back(bench::milliseconds([&] {
            for (std::size_t start = 0; start + 320 <= audio.size(); start += 320) {
                work(std::span(audio).subspan(start, 320));
            }
        }));
    }
    return bench::median(times) / (double(audio.size()) / rate);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 21;
    const std::vector<float> reference = noise(4 * rate, 1, 0.3f);
    const std::vector<float> heard = noise(chunk, 2, 0.3f);
    // Bursts of loud noise between quiet stretches, so that the segmenter opens, closes and cuts phrases.
    std::vector<float> audio;
    for (int burst = 0; burst < 20; ++burst) {
        const std::vector<float> loud = noise((burst % 4 + 1) * rate, unsigned(burst), 0.3f);
        const std::vector<float> quiet = noise(rate, unsigned(100 + burst), 0.001f);
        audio.insert(audio.end(), loud.begin(), loud.end());
        audio.insert(audio.end(), quiet.begin(), quiet.end());
    }

    const double full = fullSearchMs(rounds, reference, heard);
    const double dots = plainDotsMs(rounds, reference, heard);
    const double tracked = trackedMs(rounds * 5, reference);
    SpeechSegmenter segmenter;
    const double segmenting =
        perSecondMs(rounds, audio, [&](std::span<const float> block) { sink = float(segmenter.push(block).size()); });
    SpeechLeveler leveler(rate, true);
    const double levelling =
        perSecondMs(rounds, audio, [&](std::span<const float> block) { sink = leveler.process(block)[0]; });

    std::printf("canceller full search, 100 ms chunk: %.2f ms (%.3f of real time)\n", full, full / 100);
    std::printf("  16,001 plain dot products:          %.2f ms; full search / dots = %.2f (goal <= 1.5)\n", dots,
                full / dots);
    std::printf("canceller tracked chunk, 100 ms:      %.3f ms (%.4f of real time)\n", tracked, tracked / 100);
    std::printf("segmenter, per second of audio:       %.3f ms (%.5f of real time)\n", segmenting, segmenting / 1000);
    std::printf("leveller with low cut, per second:    %.3f ms (%.5f of real time)\n", levelling, levelling / 1000);
    return full / dots <= 1.5 ? 0 : 1;
}
