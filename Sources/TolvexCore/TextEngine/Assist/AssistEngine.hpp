#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Clock.hpp"
#include "Concurrency/SerialQueue.hpp"
#include "Concurrency/TaskContext.hpp"
#include "Net/RequestLimiter.hpp"
#include "Settings/SettingsSecrets.hpp"
#include "TextEngine/Assist/AssistStatus.hpp"
#include "TextEngine/BoundedCache.hpp"
#include "TextEngine/GhostSuggestion.hpp"
#include "TextEngine/LanguageRecognizer.hpp"

namespace tolvex {

class Translator;

// The one object through which the inline assistant (completion at the caret, proofreading), dictation clean-up and
// free instructions put short requests to a language model. It owns what they share: a cooldown per provider id
// after a rate limit, one visible status with a change callback, a count of refused or failed requests, and the
// caches of proofreading and completion answers.
//
// Failures never reach the callers as errors: a refused or failed request gives no answer and shows only in
// status() and failures(); an answer cut off at its length limit is such a failure, never taken for the whole.
// Every request takes a stop token; a CancellationError passes through only when that token was stopped. Any thread
// may call at any time; no lock is held across a model call or a callback.

class AssistEngine {
public:
    using StatusCallback = std::function<void(const AssistStatus&)>;
    // A line to correct in, its correction (none to keep it) out.
    using LineFix = std::function<std::optional<std::string>(const std::string& line)>;

    // The fixed system texts of completion and proofreading requests.
    static const std::string_view completionPrompt;
    static const std::string_view proofreadPrompt;

    // `clock` times cooldowns and the status reset after them; both it and the translator must outlive the engine.
    explicit AssistEngine(Translator& translator, Clock& clock = Clock::real(),
                          const LanguageRecognizer& recognizer = defaultLanguageRecognizer());
    ~AssistEngine();
    AssistEngine(const AssistEngine&) = delete;
    AssistEngine& operator=(const AssistEngine&) = delete;

    AssistStatus status() const;
    std::int64_t failures() const;  // refused and failed requests so far; only grows
    // Proofreading answers refused so far (no small correction of the same text); only grows. Callers compare it
    // before and after a check to tell a refused answer from a text without mistakes.
    std::int64_t refusals() const;

    // Called with the new status on every real change, on the thread that changed it, after the lock is released.
    void setOnStatusChange(StatusCallback callback);

    // Turns an `error` status into `ok` (the model choice changed); any other status stays.
    void clearError();

    // "apiProvider|assistProvider|localLlmModel|activeCloudPreset" with the settings' values (missing: empty).
    static std::string modelChoice(const SettingsMap& settings);

    // Whether completion is possible: the assistant's model follows chat instructions.
    bool canComplete() const;

    // The instant correction of a common typo at the caret; no model involved.
    static std::optional<GhostSuggestion> quickComplete(std::string_view before, std::string_view after);

    // Ghost text for the caret between `before` and `after`: automatic after white space or inside a word being
    // typed, or anywhere when the user asked (`onDemand`).
    std::optional<GhostSuggestion> complete(std::string_view before, std::string_view after, bool onDemand,
                                            std::stop_token stop);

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

    // What a clean-up made of a dictation.
    struct CleanedDictation {
        std::optional<std::string> text;  // the written text; none when no part was cleaned
        bool cutOff = false;              // a part stayed as dictated because the model's answer was cut off

        friend bool operator==(const CleanedDictation&, const CleanedDictation&) = default;
    };

    // The written form of a finished dictation: the text cut into parts, each cleaned by the model with its own
    // hints and checked, a part whose answer fails a check, is cut off or whose request fails kept as dictated, the
    // parts joined again. No text when the text is blank, when the local provider's model does not follow
    // instructions, or when no part was cleaned. `systemPrompt` is the clean-up prompt for the provider; no
    // `provider` means the translator's dictationProvider(); `language` is the spoken language when the caller knows
    // it. A stopped `stop` during a request throws CancellationError; nothing else is thrown.
    CleanedDictation cleanDictation(std::string_view text, const std::string& systemPrompt,
                                    const std::optional<std::string>& provider,
                                    const std::optional<std::string>& language, const std::vector<std::string>& terms,
                                    std::string_view wishes, std::stop_token stop);

    // The model's answer to a free instruction, exactly as the client returned it; none when the provider is cooling
    // down, the request failed or the answer was cut off. The request is tagged with `feature`; no `provider` means
    // "cloud". A stopped `stop` throws CancellationError; nothing else is thrown.
    std::optional<std::string> interpret(const std::string& systemPrompt, const std::string& request,
                                         const std::optional<std::string>& provider, ModelFeature feature,
                                         std::stop_token stop);

    // Whether the calling work keeps dictation clean-up to the app's own prompt (no service prompt goes to the
    // cloud); false unless an AppRulesOnlyScope is bound.
    static bool appRulesOnly();

    // Binds appRulesOnly() to the calling thread's work, and to the tasks it spawns, for the scope's lifetime.
    class AppRulesOnlyScope;

    // The language to tell the recogniser of dictation: the spoken one when it is among the codes, else the sure one.
    static std::optional<std::string> dictationHint(const std::optional<std::string>& spoken,
                                                    const std::optional<std::string>& sure,
                                                    const std::vector<std::string>& codes);

    // Whether the text is surely in another of the codes than the spoken one.
    static bool leavesSpokenLanguage(std::string_view text, const std::optional<std::string>& spoken,
                                     const std::vector<std::string>& codes,
                                     const LanguageRecognizer& recognizer = defaultLanguageRecognizer());

private:
    using Request = std::function<std::string()>;

    // Runs `request` unless the provider is cooling down; on failure counts it and sets the status.
    std::optional<std::string> guarded(const std::string& provider, const Request& request, std::stop_token stop);
    void fail(const std::string& provider, std::string_view message);
    void endCooldown();
    // Turns a status of the kind that `is` tells into `ok` and reports the change; any other status stays.
    void returnToOk(bool (AssistStatus::*is)() const);
    void setStatus(const AssistStatus& status);

    // The model's raw completion answer for the user text, from the cache when asked before.
    std::optional<std::string> askCompletion(RequestPriority priority, const std::string& user, std::stop_token stop);
    std::optional<std::optional<std::string>> cached(const std::string& key) const;
    // Counts and logs a refused proofreading answer for a text of `characters`.
    void refuse(const std::string& reason, std::size_t characters);

    struct DictationJob;
    // One part of a clean-up: the accepted, cleaned text, or none to keep the part as dictated.
    CleanedDictation cleanPart(const DictationJob& job, const std::string& part, std::stop_token stop);

    Translator& translator_;
    Clock& clock_;
    const LanguageRecognizer& recognizer_;

    mutable std::mutex lock_;
    std::map<std::string, Clock::Instant> cooldownUntil_;  // entries are overwritten, never removed
    BoundedCache<std::optional<std::string>> cache_{200};  // proofreading: the correction, or none when correct
    BoundedCache<std::string> completions_{60};            // keyed by the whole user text of the request
    AssistStatus status_ = AssistStatus::ok();
    std::int64_t failures_ = 0;
    std::int64_t refusals_ = 0;
    StatusCallback onStatusChange_;

    SerialQueue queue_;  // the status resets after cooldowns; last, so its jobs end before the fields they use
};

class AssistEngine::AppRulesOnlyScope {
public:
    explicit AppRulesOnlyScope(bool appRulesOnly = true);

private:
    TaskContext::Scope scope_;
};

}  // namespace tolvex
