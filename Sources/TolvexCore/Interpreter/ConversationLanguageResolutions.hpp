#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "Interpreter/ConversationLanguage.hpp"

// The resolutions that settle which conversation language a turn was spoken in. They receive no audio, only the
// recogniser functions of the one turn, and decide which to call, in which order and which at the same time.
// Calls started together run as child tasks whose stop follows the caller's; every way out stops the children not
// yet awaited and waits for them, so no call outlives a resolution. A Decide that throws counts as no decision.
// A stopped `stop` ends the resolution with a CancellationError (resolveEarly: with no answer).
namespace tolvex::ConversationLanguage {

// The language of an automatically attributed turn and its text in that language; a turn that cannot be placed
// has empty text under `lastLang`. Fails with a failure of `detect` or `transcribe`.
TurnResult resolveTurn(const std::string& myLang, const std::string& theirLang, const std::string& lastLang,
                       const Detect& detect, const Transcribe& transcribe, const Decide& earlyDecision,
                       const Decide& classify, std::stop_token stop = {});

// A turn expected in `expectedLang`: its text there, or dropped when the evidence says it was in the other
// language or in neither. The result's language is always `expectedLang`.
TurnResult resolveManualTurn(const std::string& expectedLang, const std::string& otherLang, const Detect& detect,
                             const Transcribe& transcribe, const Decide& classify, std::stop_token stop = {});

// The language of a stretch of speech when the evidence is clear; none otherwise. Never fails.
std::optional<std::string> resolveEarly(const std::string& myLang, const std::string& theirLang,
                                        const std::string& lastLang, const Detect& detect, const Transcribe& transcribe,
                                        const Decide& classify, std::stop_token stop = {});

}  // namespace tolvex::ConversationLanguage
