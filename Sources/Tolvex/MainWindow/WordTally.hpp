#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Concurrency/NewestWork.hpp"

namespace tolvex {

// The number of words (by CJK::words) of the text a card shows, kept while the text stays. A long text is counted off
// the main thread, and has no count until it lands. Main thread only.
class WordTally {
public:
    // Texts up to this many bytes are counted at once.
    static constexpr std::size_t countedAtOnce = 4'000;

    // `landed` runs on the main thread after a count taken off it has landed.
    explicit WordTally(std::function<void()> landed);

    // The count of `text`; none while it is being counted.
    std::optional<std::int64_t> of(const std::string& text);

private:
    std::function<void()> landed_;
    std::string counted_;
    std::optional<std::int64_t> count_;  // of counted_
    std::shared_ptr<const std::string> counting_;
    NewestWork<std::int64_t> work_;
};

}  // namespace tolvex
