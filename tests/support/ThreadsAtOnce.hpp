#pragma once

#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace tolvex::test {

// Calls `call` from `threads` threads released together; true when every call answered `expected`. Run it in a
// fresh process (a death test) to make these the very first calls, which build whatever is built once.
inline bool threadsAtOnceAnswer(const std::function<std::string()>& call, const std::string& expected,
                                int threads = 8) {
    std::latch start(threads);
    std::vector<std::string> results(static_cast<std::size_t>(threads));
    {
        std::vector<std::jthread> callers;
        for (int i = 0; i < threads; ++i) {
            callers.emplace_back([&, i] {
                start.arrive_and_wait();
                results[static_cast<std::size_t>(i)] = call();
            });
        }
    }
    for (const std::string& result : results) {
        if (result != expected) return false;
    }
    return true;
}

}  // namespace tolvex::test
