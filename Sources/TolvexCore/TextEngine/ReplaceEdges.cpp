#include "TextEngine/ReplaceEdges.hpp"

#include "Text/Trim.hpp"

namespace tolvex::ReplaceEdges {

std::string keep(std::string_view old, std::string_view replacement) {
    if (text::isBlank(replacement) || text::isBlank(old)) return std::string(replacement);
    const std::size_t leading = old.size() - text::trimmedStart(old).size();
    const std::size_t trailing = old.size() - text::trimmedEnd(old).size();
    return std::string(old.substr(0, leading)) + text::trimmed(replacement) +
           std::string(old.substr(old.size() - trailing));
}

}  // namespace tolvex::ReplaceEdges
