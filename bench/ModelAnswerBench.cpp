// The checks that every model answer goes through, on degenerate answers of 100 kB: the reasoning strip on an answer
// made only of "<think>" openings and on one of "<think" openings without their ">", and the local stream's loop check
// asked every 48 characters while an answer of prose grows to 10 kB and to 100 kB (as the local client asks it).
// Printed: the median times against a plain scan of the same text (one search of a tag it does not hold). Goals, both
// meaning work linear in the answer: the strip within 20 plain scans, and the loop check at most twice as long per kB
// at 100 kB as at 10 kB.
//
//   bench_model_answer [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "BenchSupport.hpp"
#include "LanguageModels/LocalPrompts.hpp"
#include "LanguageModels/ModelClient.hpp"

namespace {

using namespace tolvex;

constexpr std::size_t answerBytes = 100'000;
constexpr std::size_t loopCheckStep = 48;  // as the local client asks
constexpr double stripGoal = 20;
constexpr double loopGoal = 2;

std::string repeatedUpTo(std::string_view piece, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += piece;
    return text;
}

// Sentences that never repeat one another, so that the loop check never stops the answer.
std::string prose(std::size_t bytes) {
    std::string text;
    for (unsigned number = 1; text.size() < bytes; ++number)
        text += "The train number " + std::to_string(number * 7919 % 100'003) + " left the old station at dawn. ";
    return text;
}

// Keeps a result alive so that the compiler cannot drop the work that made it.
volatile std::size_t sink;

double medianMs(int rounds, const std::function<void()>& work) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) times.push_back(bench::milliseconds(work));
    return bench::median(times);
}

double plainScanMs(const std::string& text, int rounds) {
    return medianMs(rounds, [&] { sink = std::string_view(text).find("</nothing>"); });
}

double stripMs(const std::string& answer, int rounds) {
    return medianMs(rounds, [&] { sink = withoutReasoning(answer).size(); });
}

// The loop check after every step of a growing answer.
double streamedLoopCheckMs(const std::string& answer, int rounds) {
    return medianMs(rounds, [&] {
        std::size_t looping = 0;
        for (std::size_t size = loopCheckStep; size <= answer.size(); size += loopCheckStep)
            looping += LocalPrompts::isLooping(std::string_view(answer).substr(0, size)) ? 1 : 0;
        sink = looping;
    });
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bool met = true;
    for (const auto& [name, piece] : {std::pair{"<think>", "<think>"}, std::pair{"<think", "<think"}}) {
        const std::string answer = repeatedUpTo(piece, answerBytes);
        const double ms = stripMs(answer, rounds * 5);
        const double scan = plainScanMs(answer, rounds * 20);
        std::printf("strip, 100 kB of %-8s %9.3f ms, plain scan %.4f ms: %.1f scans (goal: at most %.0f)\n", name, ms,
                    scan, ms / scan, stripGoal);
        met = met && ms / scan <= stripGoal;
    }
    const std::string small = prose(answerBytes / 10);
    const std::string large = prose(answerBytes);
    const double smallMs = streamedLoopCheckMs(small, rounds * 5);  // short runs: more of them for a steady median
    const double largeMs = streamedLoopCheckMs(large, rounds);
    const double ratio = (largeMs / 10) / smallMs;
    std::printf("loop check, 10 kB streamed  %9.3f ms\n", smallMs);
    std::printf(
        "loop check, 100 kB streamed %9.3f ms, plain scan %.4f ms; per kB against 10 kB: %.2f (goal: at most "
        "%.0f)\n",
        largeMs, plainScanMs(large, rounds * 20), ratio, loopGoal);
    return met && ratio <= loopGoal ? 0 : 1;
}
