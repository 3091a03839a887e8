#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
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

// A libcurl write callback that throws the answer away.
inline std::size_t discardBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

}  // namespace tolvex::bench
