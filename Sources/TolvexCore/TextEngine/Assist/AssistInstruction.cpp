#include "TextEngine/Assist/AssistEngine.hpp"
#include "TextEngine/Translation/Translator.hpp"

// Free instructions: a prompt built wholly by the caller (the interpreter's turns), sent under the engine's shared
// cooldowns, failure count and status, its answer handed back untouched unless it was cut off.
namespace tolvex {

namespace {

constexpr int instructionTokens = 1500;
constexpr double instructionTemperature = 0.2;

}  // namespace

std::optional<std::string> AssistEngine::interpret(const std::string& systemPrompt, const std::string& request,
                                                   const std::optional<std::string>& provider, ModelFeature feature,
                                                   std::stop_token stop) {
    const ModelFeatures::Scope tagged(feature);
    const std::string chosen = provider.value_or("cloud");
    return guarded(
        chosen,
        [&] {
            return uncutText(translator_.client(chosen).chatAnswer(
                systemPrompt, request, instructionTokens, instructionTemperature, RequestPriority::user, stop));
        },
        stop);
}

}  // namespace tolvex
