// The speech chunker cutting a finished translation into voice pieces, as a model that repeats itself gives one:
// 10 kB, 100 kB and 1 MB of sentences, of clauses without a sentence end, and of clauses with long runs of white
// space between their words. Printed: the median time per kB of each. Goal: the 1 MB text at most twice the time per
// kB of the 10 kB one, that is, work linear in the text.
//
//   bench_speech_chunker [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.hpp"
#include "Interpreter/InterpreterSpeechChunker.hpp"

namespace {

using namespace tolvex;

constexpr double goalRatio = 2;

// Keeps a result alive so that the compiler cannot drop the work that made it.
volatile std::size_t sink;

double msPerKb(const std::string& text, int rounds) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round)
        times.push_back(bench::milliseconds([&] { sink = InterpreterSpeechChunker::voicePieces(text).size(); }));
    return bench::median(times) / (static_cast<double>(text.size()) / 1000);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::vector<std::pair<const char*, std::string>> kinds{
        {"sentences",
         "When we finally reached the old station in the rain, the last train had already left, and nobody on the "
         "platform knew when the next one would come. "},
        {"no sentence end", "and then we walked a little further along the old river, past the mill and the bridge — "},
        {"white space runs", "and then we waited" + std::string(2000, ' ') + "for the train to come, "},
    };
    bool met = true;
    for (const auto& [name, piece] : kinds) {
        std::vector<double> perKb;
        for (const std::size_t bytes : {10'000, 100'000, 1'000'000}) {
            perKb.push_back(
                msPerKb(bench::looping(piece, bytes), bytes >= 1'000'000 ? std::max(1, rounds / 2) : rounds));
            std::printf("%-16s %8zu bytes: %.3f ms per kB\n", name, bytes, perKb.back());
        }
        const double ratio = perKb.back() / perKb.front();
        std::printf("%-16s 1 MB against 10 kB per kB: %.2f (goal: at most %.1f)\n", name, ratio, goalRatio);
        met = met && ratio <= goalRatio;
    }
    return met ? 0 : 1;
}
