/*
 * Searches at most the first four entries of the chain, fewer when it is shorter, so an empty
 * chain or absent roles give false.
 */
#include "Desktop/SecureField.hpp"

#include <algorithm>

namespace tolvex::SecureField {

bool isSecure(const std::vector<Element>& chain) {
    const auto end = chain.begin() + static_cast<std::ptrdiff_t>(std::min(chain.size(), parents + 1));
    return std::any_of(chain.begin(), end,
                       [](const Element& element) { return element.role == role || element.subrole == role; });
}

}  // namespace tolvex::SecureField
