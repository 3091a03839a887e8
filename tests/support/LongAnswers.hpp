#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tolvex::test {

// `count` numbered copies of a sentence ("1. It rains. 2. It rains. …"): long, and yet no sentence repeats another, as
// a real answer's would not.
inline std::string numbered(const std::string& sentence, std::size_t count) {
    std::string text;
    for (std::size_t i = 1; i <= count; ++i) text += std::to_string(i) + ". " + sentence;
    return text;
}

// The two lengths an answer must never freeze a view at: 60,000 characters of short sentences, and a megabyte; as
// numbers of copies of a sentence.
inline std::vector<std::pair<std::string, std::size_t>> longLengths(const std::string& sentence) {
    const auto copies = [&](std::size_t bytes) {
        std::size_t count = 0;
        for (std::size_t size = 0; size < bytes;) size += std::to_string(++count).size() + 2 + sentence.size();
        return count;
    };
    return {{"60,000 characters", copies(60'000)}, {"1 MB", copies(1'000'000)}};
}

}  // namespace tolvex::test
