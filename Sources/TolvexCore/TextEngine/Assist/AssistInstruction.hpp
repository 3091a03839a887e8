#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "Cloud/CloudAccess.hpp"

namespace tolvex {

class AssistRequests;
class Translator;

// Free instructions: a prompt built wholly by the caller (the interpreter's turns), sent under the assistant's shared
// cooldowns, failure count and status, its answer handed back untouched unless it was cut off.
class AssistInstruction {
public:
    // The requests and the translator must outlive the instructions.
    AssistInstruction(AssistRequests& requests, Translator& translator);

    // The model's answer to a free instruction, exactly as the client returned it; none when the provider is cooling
    // down, the request failed or the answer was cut off. The request is tagged with `feature`; no `provider` means
    // "cloud". A stopped `stop` throws CancellationError; nothing else is thrown.
    std::optional<std::string> interpret(const std::string& systemPrompt, const std::string& request,
                                         const std::optional<std::string>& provider, ModelFeature feature,
                                         std::stop_token stop);

private:
    AssistRequests& requests_;
    Translator& translator_;
};

}  // namespace tolvex
