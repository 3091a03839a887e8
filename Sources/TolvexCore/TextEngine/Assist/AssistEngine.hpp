#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Clock.hpp"
#include "Net/RequestLimiter.hpp"
#include "Settings/SettingsSecrets.hpp"
#include "TextEngine/Assist/AssistCompletion.hpp"
#include "TextEngine/Assist/AssistDictation.hpp"
#include "TextEngine/Assist/AssistInstruction.hpp"
#include "TextEngine/Assist/AssistProofreading.hpp"
#include "TextEngine/Assist/AssistRequests.hpp"
#include "TextEngine/Assist/AssistStatus.hpp"
#include "TextEngine/GhostSuggestion.hpp"
#include "TextEngine/LanguageRecognizer.hpp"

namespace tolvex {

class Translator;

// The one object through which the inline assistant (completion at the caret, proofreading), dictation clean-up and
// free instructions put short requests to a language model. It holds one object per role, each owning its own
// state, over the requests they share: a cooldown per provider id after a rate limit, one visible status with a
// change callback and a count of refused or failed requests (see AssistRequests).
//
// Failures never reach the callers as errors: a refused or failed request gives no answer and shows only in
// status() and failures(); an answer cut off at its length limit is such a failure, never taken for the whole.
// Every request takes a stop token; a CancellationError passes through only when that token was stopped. Any thread
// may call at any time; no lock is held across a model call or a callback.
class AssistEngine {
public:
    using StatusCallback = AssistRequests::StatusCallback;
    using CleanedDictation = AssistDictation::CleanedDictation;

    // `clock` times cooldowns and the status reset after them; both it and the translator must outlive the engine.
    explicit AssistEngine(Translator& translator, Clock& clock = Clock::real(),
                          const LanguageRecognizer& recognizer = defaultLanguageRecognizer());

    AssistStatus status() const { return requests_.status(); }
    std::int64_t failures() const { return requests_.failures(); }  // refused and failed requests so far; only grows
    // Proofreading answers refused so far (no small correction of the same text); only grows. Callers compare it
    // before and after a check to tell a refused answer from a text without mistakes.
    std::int64_t refusals() const { return proofreading_.refusals(); }

    // Called with the new status on every real change, on the thread that changed it, after the lock is released.
    void setOnStatusChange(StatusCallback callback) { requests_.setOnStatusChange(std::move(callback)); }

    // Turns an `error` status into `ok` (the model choice changed); any other status stays.
    void clearError() { requests_.clearError(); }

    // "apiProvider|assistProvider|localLlmModel|activeCloudPreset" with the settings' values (missing: empty).
    static std::string modelChoice(const SettingsMap& settings);

    // Each call below goes to the role that owns it (see its header).
    bool canComplete() const { return completion_.canComplete(); }
    std::optional<GhostSuggestion> complete(std::string_view before, std::string_view after, bool onDemand,
                                            std::stop_token stop) {
        return completion_.complete(before, after, onDemand, stop);
    }

    std::optional<std::string> proofread(std::string_view text, std::string_view unfinishedWord,
                                         RequestPriority priority, bool fresh,
                                         const std::optional<std::string>& provider, std::stop_token stop) {
        return proofreading_.proofread(text, unfinishedWord, priority, fresh, provider, stop);
    }
    std::optional<std::string> proofreadAtCursor(std::string_view before, std::string_view after,
                                                 std::stop_token stop) {
        return proofreading_.proofreadAtCursor(before, after, stop);
    }
    std::optional<std::string> proofreadLines(std::string_view text, RequestPriority priority, std::stop_token stop) {
        return proofreading_.proofreadLines(text, priority, stop);
    }
    void markCorrect(std::string_view text) { proofreading_.markCorrect(text); }

    CleanedDictation cleanDictation(std::string_view text, const std::string& systemPrompt,
                                    const std::optional<std::string>& provider,
                                    const std::optional<std::string>& language, const std::vector<std::string>& terms,
                                    std::string_view wishes, std::stop_token stop) {
        return dictation_.clean(text, systemPrompt, provider, language, terms, wishes, stop);
    }

    std::optional<std::string> interpret(const std::string& systemPrompt, const std::string& request,
                                         const std::optional<std::string>& provider, ModelFeature feature,
                                         std::stop_token stop) {
        return instruction_.interpret(systemPrompt, request, provider, feature, stop);
    }

private:
    // First, so that the roles, which use it, go before it.
    AssistRequests requests_;
    AssistCompletion completion_;
    AssistProofreading proofreading_;
    AssistDictation dictation_;
    AssistInstruction instruction_;
};

}  // namespace tolvex
