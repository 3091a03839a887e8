#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Interpreter/InterpreterReply.hpp"
#include "Interpreter/InterpreterTranscript.hpp"
#include "LanguageModels/InterpreterTurn.hpp"
#include "LanguageModels/Prompts.hpp"
#include "Localization/Localizer.hpp"

// The rules of one translation turn of an interpreter run that need nothing but their inputs: how much text may
// wait after a failed turn, what a local request gets as context, which untranslated parts of an answer count, and
// which text a turn without an answer shows. Pure, callable from any thread.
namespace tolvex::Interpreter {

inline constexpr std::size_t maxWaitingCharacters = 3000;  // characters that may wait after a put-back
inline constexpr std::size_t maxFinalSentences = 300;      // final sentences a live transcript keeps
inline constexpr std::size_t localContextSentences = 3;    // earlier sentences a local request quotes

// The text a local turn holds back after `text` is returned to it: CJK::join of `text` and `pending`, in this
// order, cut to its last maxWaitingCharacters characters.
std::string heldBack(std::string_view text, std::string_view pending);

// Puts `text` back at the front of the texts waiting for a model turn, then drops the oldest while two or more
// wait and their characters add up to more than maxWaitingCharacters; gives the dropped texts, oldest first. An
// empty text changes nothing.
std::vector<std::string> requeue(std::vector<std::string>& queue, std::string text);

// The last localContextSentences translated sentences of the transcript (final, then open; lost phrases left out),
// oldest first, as context turns.
std::vector<InterpreterTurn> localContext(const InterpreterTranscript& transcript);

// The transcript with only its last maxFinalSentences final sentences; `open` and `nextId` stay.
void keepRecentFinal(InterpreterTranscript& transcript);

// Prompts::untranslatedIssue() of every sentence's translation, in sentence order, the sentences without one left
// out; empty without a reply.
std::vector<UntranslatedIssue> untranslatedIssues(const std::optional<InterpreterReply>& reply,
                                                  std::string_view targetCode);

// A UI text by key with its parameters.
struct UiText {
    std::string key;
    TextParams params;

    friend bool operator==(const UiText&, const UiText&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const UiText& uiText);

// Why a turn came back without an answer.
struct MissingAnswer {
    bool timedOut = false;
    std::string failureText;                        // a local model's error, else empty
    std::optional<Clock::Instant> rateLimitedTill;  // the model road's provider cools down until then
};

// The message of a turn without an answer: "interp.modelSlow" with 30 seconds after a time-out on either road,
// "interp.localFailed" with the local error, "assist.rateLimited" with the whole seconds left (rounded up, at
// least 1), else "interp.modelFailed".
UiText missingAnswerText(const MissingAnswer& missing, Clock::Instant now);

}  // namespace tolvex::Interpreter
