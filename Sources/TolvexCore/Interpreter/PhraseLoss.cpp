#include "Interpreter/PhraseLoss.hpp"

namespace tolvex {

std::string_view phraseLossName(PhraseLoss loss) {
    return loss == PhraseLoss::unrecognised ? "unrecognised" : "untranslated";
}

std::optional<PhraseLoss> phraseLossNamed(std::string_view name) {
    if (name == "unrecognised") return PhraseLoss::unrecognised;
    if (name == "untranslated") return PhraseLoss::untranslated;
    return std::nullopt;
}

}  // namespace tolvex
