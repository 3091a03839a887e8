/*
 * Supplies empty clean-up steps: nothing is prepared ahead, and the whole-text pass returns
 * nullopt for any text.
 */
#include "Dictation/DictationService.hpp"

namespace tolvex {

void DictationService::cleanUpAhead() {}

std::optional<std::string> DictationService::cleanedWhole(const std::string&, const std::optional<std::string>&,
                                                          std::stop_token) {
    return std::nullopt;
}

}  // namespace tolvex
