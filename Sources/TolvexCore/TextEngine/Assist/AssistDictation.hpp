#pragma once

#include <iosfwd>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Concurrency/TaskContext.hpp"
#include "TextEngine/LanguageRecognizer.hpp"

namespace tolvex {

class AssistRequests;
class Translator;

// Dictation clean-up: turns dictated text into written text, part by part, keeping every part whose answer fails a
// check as it was dictated. Any thread may call at any time.
class AssistDictation {
public:
    // What a clean-up made of a dictation.
    struct CleanedDictation {
        std::optional<std::string> text;  // the written text; none when no part was cleaned
        bool cutOff = false;              // a part stayed as dictated because the model's answer was cut off

        friend bool operator==(const CleanedDictation&, const CleanedDictation&) = default;
    };

    // The requests, the translator and the recogniser must outlive the clean-up.
    AssistDictation(AssistRequests& requests, Translator& translator, const LanguageRecognizer& recognizer);

    // The written form of a finished dictation: the text cut into parts, each cleaned by the model with its own
    // hints and checked, a part whose answer fails a check, is cut off or whose request fails kept as dictated, the
    // parts joined again. No text when the text is blank, when the local provider's model does not follow
    // instructions, or when no part was cleaned. `systemPrompt` is the clean-up prompt for the provider; no
    // `provider` means the translator's dictationProvider(); `language` is the spoken language when the caller knows
    // it. A stopped `stop` during a request throws CancellationError; nothing else is thrown.
    CleanedDictation clean(std::string_view text, const std::string& systemPrompt,
                           const std::optional<std::string>& provider, const std::optional<std::string>& language,
                           const std::vector<std::string>& terms, std::string_view wishes, std::stop_token stop);

    // Whether the calling work keeps the clean-up to the app's own prompt (no service prompt goes to the cloud);
    // false unless an AppRulesOnlyScope is bound.
    static bool appRulesOnly();

    // Binds appRulesOnly() to the calling thread's work, and to the tasks it spawns, for the scope's lifetime.
    class AppRulesOnlyScope;

    // The language to tell the recogniser of dictation: the spoken one when it is among the codes, else the sure one.
    static std::optional<std::string> languageHint(const std::optional<std::string>& spoken,
                                                   const std::optional<std::string>& sure,
                                                   const std::vector<std::string>& codes);

    // Whether the text is surely in another of the codes than the spoken one.
    static bool leavesSpokenLanguage(std::string_view text, const std::optional<std::string>& spoken,
                                     const std::vector<std::string>& codes,
                                     const LanguageRecognizer& recognizer = defaultLanguageRecognizer());

private:
    struct Job;
    // One part of a clean-up: the accepted, cleaned text, or none to keep the part as dictated.
    CleanedDictation cleanPart(const Job& job, const std::string& part, std::stop_token stop);

    AssistRequests& requests_;
    Translator& translator_;
    const LanguageRecognizer& recognizer_;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const AssistDictation::CleanedDictation& cleanedDictation);

class AssistDictation::AppRulesOnlyScope {
public:
    explicit AppRulesOnlyScope(bool appRulesOnly = true);

private:
    TaskContext::Scope scope_;
};

}  // namespace tolvex
