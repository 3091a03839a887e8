/*
 * Turns a PhraseLoss into its name and back; the spellings are written out in each function, so a
 * change to one must be made in the others or a written name no longer reads back.
 */
#include "Interpreter/PhraseLoss.hpp"

#include <ostream>

namespace tolvex {

std::string_view phraseLossName(PhraseLoss loss) {
    return loss == PhraseLoss::unrecognised ? "unrecognised" : "untranslated";
}

std::optional<PhraseLoss> phraseLossNamed(std::string_view name) {
    if (name == "unrecognised") return PhraseLoss::unrecognised;
    if (name == "untranslated") return PhraseLoss::untranslated;
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, PhraseLoss phraseLoss) {
    switch (phraseLoss) {
        case PhraseLoss::unrecognised:
            return out << "unrecognised";
        case PhraseLoss::untranslated:
            return out << "untranslated";
    }
    // Reached only by a value outside the enumerators, which is printed as its number.
    return out << "PhraseLoss " << int(phraseLoss);
}

}  // namespace tolvex
