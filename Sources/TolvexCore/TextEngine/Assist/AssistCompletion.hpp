#pragma once

#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Net/RequestLimiter.hpp"
#include "TextEngine/BoundedCache.hpp"
#include "TextEngine/GhostSuggestion.hpp"
#include "TextEngine/LanguageRecognizer.hpp"

namespace tolvex {

class AssistRequests;
class Translator;

// Completion at the caret: asks for the next word or words, or the rest of the word being typed, and owns the cache
// of the model's answers. Any thread may call at any time.
class AssistCompletion {
public:
    // The fixed system text of completion requests.
    static const std::string_view prompt;

    // The requests, the translator and the recogniser must outlive the completion.
    AssistCompletion(AssistRequests& requests, Translator& translator, const LanguageRecognizer& recognizer);

    // Whether completion is possible: the assistant's model follows chat instructions.
    bool canComplete() const;

    // The instant correction of a common typo at the caret; no model involved.
    static std::optional<GhostSuggestion> quickComplete(std::string_view before, std::string_view after);

    // Ghost text for the caret between `before` and `after`: automatic after white space or inside a word being
    // typed, or anywhere when the user asked (`onDemand`).
    std::optional<GhostSuggestion> complete(std::string_view before, std::string_view after, bool onDemand,
                                            std::stop_token stop);

private:
    // The model's raw answer for the user text, from the cache when asked before.
    std::optional<std::string> ask(RequestPriority priority, const std::string& user, std::stop_token stop);

    AssistRequests& requests_;
    Translator& translator_;
    const LanguageRecognizer& recognizer_;

    std::mutex lock_;
    BoundedCache<std::string> answers_{60};  // keyed by the whole user text of the request
};

}  // namespace tolvex
