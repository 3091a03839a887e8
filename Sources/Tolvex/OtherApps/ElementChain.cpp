/*
 * Judges a focused element by walking its ancestors through a callback, and a menu item by its key
 * binding text. The history rule builds on the secure rule, so a text field inside a password
 * field is refused too.
 */
#include "OtherApps/ElementChain.hpp"

#include <atspi/atspi-constants.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "Desktop/SecureField.hpp"
#include "Text/Trim.hpp"

namespace tolvex::ElementChain {

namespace {

bool isTextControl(int role) {
    return role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_PARAGRAPH ||
           role == ATSPI_ROLE_DOCUMENT_TEXT || role == ATSPI_ROLE_COMBO_BOX;
}

// Unlike the list above, combo boxes are left out: they rule out web text but cannot be history
// fields.
bool isTextField(int role) {
    return role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_PARAGRAPH ||
           role == ATSPI_ROLE_DOCUMENT_TEXT;
}

}  // namespace

bool isSecure(const Chain& chain) {
    std::vector<SecureField::Element> links;
    for (std::size_t level = 0; level <= SecureField::parents; ++level) {
        const auto link = chain(level);
        if (!link) break;
        links.push_back({link->roleName, std::nullopt});
        // Judged after each link, so a match near the element spares reading the parents above it.
        if (SecureField::isSecure(links)) return true;
    }
    return false;
}

bool isWebText(const Chain& chain) {
    const auto first = chain(0);
    if (!first || isTextControl(first->role)) return false;
    for (std::size_t level = 0; level < webWalk; ++level) {
        // Level 0 is already read, so it is not asked for twice.
        const auto link = level == 0 ? first : chain(level);
        if (!link) return false;
        if (link->role == ATSPI_ROLE_DOCUMENT_WEB) return true;
    }
    return false;
}

bool isHistoryField(const Chain& chain) {
    const auto first = chain(0);
    return first && isTextField(first->role) && !isSecure(chain);
}

bool isPasteBinding(std::string_view binding) {
    std::size_t start = 0;
    // "p;<Alt>e:p;<Control>v" yields three parts and matches on the last; "Ctrl+Shift+V" matches
    // none. After the last part `start` passes the size, which ends the loop.
    while (start <= binding.size()) {
        const std::size_t end = std::min(binding.find(';', start), binding.size());
        std::string part = text::trimmed(binding.substr(start, end - start));
        for (char& c : part) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (part == "ctrl+v" || part == "<control>v" || part == "<primary>v" || part == "<ctrl>v") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace tolvex::ElementChain
