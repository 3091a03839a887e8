#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tolvex::bench {

// How long `work` took, in milliseconds of the steady clock.
inline double milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The middle value (the upper one of the two middles for an even count); `values` must not be empty.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Turns {
    std::vector<double> ours;
    std::vector<double> direct;
};

// Times both ways `rounds` times each. Every request comes after the same pause, so that a server waking from idle
// is charged to neither way, and the way that goes first changes every round, so that neither always follows the
// other's work or the machine's changes of load.
inline Turns timeInTurns(int rounds, std::chrono::milliseconds pause, const std::function<void()>& ours,
                         const std::function<void()>& direct) {
    Turns turns;
    const auto timed = [&](const std::function<void()>& work, std::vector<double>& into) {
        std::this_thread::sleep_for(pause);
        into.push_back(milliseconds(work));
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            timed(ours, turns.ours);
            timed(direct, turns.direct);
        } else {
            timed(direct, turns.direct);
            timed(ours, turns.ours);
        }
    }
    return turns;
}

// `piece` repeated until the text holds at least `bytes` bytes.
inline std::string looping(const std::string& piece, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += piece;
    return text;
}

// A libcurl write callback that throws the answer away.
inline std::size_t discardBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

}  // namespace tolvex::bench
