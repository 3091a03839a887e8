#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace tolvex {

// The last part of a child's diagnostic output, so that a failure can be reported in the child's own last words.
// Safe from any thread; memory stays below 16,384 bytes plus one chunk.
class OutputTail {
public:
    static constexpr std::size_t maxKept = 16'384;
    static constexpr std::size_t keptAfterTrim = 8'192;

    void append(std::string_view chunk);

    // The last three non-empty lines of what was kept, joined with single spaces; ill-formed UTF-8 (a character
    // cut by the trimming, say) reads as U+FFFD. Empty when nothing was appended.
    std::string tail() const;

private:
    mutable std::mutex mutex_;
    std::string data_;
};

}  // namespace tolvex
