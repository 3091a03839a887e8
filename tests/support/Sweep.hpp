#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace tolvex::test {

// A logarithmic sine sweep from 100 Hz to 4 kHz at half scale, `count` samples at `rate`.
inline std::vector<float> sweep(std::size_t count, double rate) {
    std::vector<float> samples(count);
    const double duration = static_cast<double>(count) / rate;
    const double growth = std::log(4'000.0 / 100.0);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double phase = 2 * M_PI * 100.0 * duration / growth * (std::exp(growth * t / duration) - 1);
        samples[i] = static_cast<float>(0.5 * std::sin(phase));
    }
    return samples;
}

}  // namespace tolvex::test
