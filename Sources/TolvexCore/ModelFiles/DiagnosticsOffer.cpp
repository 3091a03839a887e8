/*
 * Decides whether a speed check is offered for a model and edits the list of refusals. decline()
 * adds the same text that due() looks for, so both build it with entry(); the caller loads and
 * stores the list.
 */
#include "ModelFiles/DiagnosticsOffer.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace tolvex::DiagnosticsOffer {

std::string entry(ModelEngine engine, std::string_view model) {
    return std::string(rawValue(engine)) + "/" + std::string(model);
}

std::vector<std::string> declined(const std::optional<nlohmann::json>& stored) {
    std::vector<std::string> entries;
    if (!stored || !stored->is_array()) return entries;
    for (const auto& element : *stored) {
        // Other elements are skipped one by one: ["a", 3, "b"] gives a and b.
        if (element.is_string()) entries.push_back(element.get<std::string>());
    }
    return entries;
}

bool due(ModelEngine engine, std::string_view model, bool measured, const std::vector<EngineDevice>& options,
         const std::vector<std::string>& declined, bool measuring) {
    // With fewer than two devices there is nothing to compare.
    if (measured || measuring || options.size() < 2) return false;
    return std::find(declined.begin(), declined.end(), entry(engine, model)) == declined.end();
}

std::vector<std::string> decline(std::vector<std::string> declined, ModelEngine engine, std::string_view model) {
    auto text = entry(engine, model);
    if (std::find(declined.begin(), declined.end(), text) == declined.end()) declined.push_back(std::move(text));
    return declined;
}

}  // namespace tolvex::DiagnosticsOffer
