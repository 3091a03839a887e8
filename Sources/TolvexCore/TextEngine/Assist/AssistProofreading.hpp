#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Net/RequestLimiter.hpp"
#include "TextEngine/BoundedCache.hpp"
#include "TextEngine/LanguageRecognizer.hpp"

namespace tolvex {

class AssistRequests;
class Translator;

// The assistant's proofreading: asks for a minimal correction of a short text and takes it only when it is a small
// correction of the same text in the same language and script. Owns the cache of its answers and the count of
// refused ones. Any thread may call at any time.
class AssistProofreading {
public:
    // A line to correct in, its correction (none to keep it) out.
    using LineFix = std::function<std::optional<std::string>(const std::string& line)>;

    // The fixed system text of proofreading requests.
    static const std::string_view prompt;

    // The requests, the translator and the recogniser must outlive the proofreading.
    AssistProofreading(AssistRequests& requests, Translator& translator, const LanguageRecognizer& recognizer);

    // Answers refused so far (no small correction of the same text); only grows.
    std::int64_t refusals() const;

    // The minimal correction of `text` (with its own white space around it), or none when there is nothing to
    // correct, the answer was refused (counted in refusals(), logged, never cached) or the request failed.
    // `unfinishedWord` is the word still being typed at its end (empty when none); `fresh` skips reading the cache, not
    // writing it; no `provider` means the assistant's.
    std::optional<std::string> proofread(std::string_view text, std::string_view unfinishedWord,
                                         RequestPriority priority, bool fresh,
                                         const std::optional<std::string>& provider, std::stop_token stop);

    // The corrected text before the caret, while the user types; the word being typed must end it.
    std::optional<std::string> proofreadAtCursor(std::string_view before, std::string_view after, std::stop_token stop);

    // The text with each corrected line replaced, always asking the model; none when no line changed.
    std::optional<std::string> proofreadLines(std::string_view text, RequestPriority priority, std::stop_token stop);

    // The text rebuilt with `fix` applied to each non-blank line, one after another, line breaks kept (CR LF is one
    // break); none when no line changed. An exception of `fix` passes through.
    static std::optional<std::string> fixLines(std::string_view text, const LineFix& fix);

    // Remembers the text as needing no correction (the user dismissed a suggestion).
    void markCorrect(std::string_view text);

private:
    std::optional<std::optional<std::string>> cached(const std::string& key) const;
    // Counts and logs a refused answer for a text of `characters`.
    void refuse(const std::string& reason, std::size_t characters);

    AssistRequests& requests_;
    Translator& translator_;
    const LanguageRecognizer& recognizer_;

    mutable std::mutex lock_;
    BoundedCache<std::optional<std::string>> cache_{200};  // the correction, or none when correct
    std::int64_t refusals_ = 0;
};

}  // namespace tolvex
