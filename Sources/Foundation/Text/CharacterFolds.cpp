/*
 * Folds each character on first request; returned references survive later insertions, since
 * unordered_map never moves its elements.
 */
#include "Text/CharacterFolds.hpp"

#include "Text/CaseMapping.hpp"

namespace tolvex::text {

const std::string& CharacterFolds::of(std::string_view character) {
    auto known = known_.find(character);
    if (known == known_.end()) known = known_.emplace(std::string(character), folded(character)).first;
    return known->second;
}

}  // namespace tolvex::text
