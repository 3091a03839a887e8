/*
 * Answers from the last counted text, counts a short one on the spot, and hands a long one to
 * background work, whose landing stores text and count together before it calls `landed_`.
 */
#include "MainWindow/WordTally.hpp"

#include <utility>

#include "Text/CJK.hpp"

namespace tolvex {

namespace {

std::int64_t wordsIn(const std::string& text) { return static_cast<std::int64_t>(CJK::words(text).size()); }

}  // namespace

WordTally::WordTally(std::function<void()> landed) : landed_(std::move(landed)) {}

std::optional<std::int64_t> WordTally::of(const std::string& text) {
    if (count_ && counted_ == text) return count_;
    // Asking again for the text being counted waits for that count instead of starting it over.
    if (work_.running() && *counting_ == text) return std::nullopt;
    if (text.size() <= countedAtOnce) {
        work_.cancel();
        counted_ = text;
        count_ = wordsIn(text);
        return count_;
    }
    count_.reset();
    counting_ = std::make_shared<const std::string>(text);
    work_.start([text = counting_](std::stop_token) { return wordsIn(*text); },
                [this, text = counting_](std::int64_t count) {
                    counted_ = *text;
                    count_ = count;
                    landed_();
                });
    return std::nullopt;
}

}  // namespace tolvex
