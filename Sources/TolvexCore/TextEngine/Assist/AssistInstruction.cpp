/*
 * Puts a caller's ready-made prompt to a model in a single request, under the guard shared with
 * the other roles, and judges nothing in the answer.
 */
#include "TextEngine/Assist/AssistInstruction.hpp"

#include "TextEngine/Assist/AssistRequests.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

namespace {

// Does not grow with the request; a reply that needs more is cut off and so comes back as none.
constexpr int instructionTokens = 1500;
constexpr double instructionTemperature = 0.2;

}  // namespace

AssistInstruction::AssistInstruction(AssistRequests& requests, Translator& translator)
    : requests_(requests), translator_(translator) {}

std::optional<std::string> AssistInstruction::interpret(const std::string& systemPrompt, const std::string& request,
                                                        const std::optional<std::string>& provider,
                                                        ModelFeature feature, std::stop_token stop) {
    // Bound before guarded() so that the tag is in force while the client is called.
    const ModelFeatures::Scope tagged(feature);
    const std::string chosen = provider.value_or("cloud");
    return requests_.guarded(
        chosen,
        [&] {
            return uncutText(translator_.client(chosen).chatAnswer(
                systemPrompt, request, instructionTokens, instructionTemperature, RequestPriority::user, stop));
        },
        stop);
}

}  // namespace tolvex
