#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether the focused element of another application takes a password, judged from its accessibility roles.
namespace tolvex::SecureField {

// The accessibility role name of password fields.
inline constexpr std::string_view role = "password text";
// How many ancestors of the focused element are looked at besides the element itself.
inline constexpr std::size_t parents = 3;

// The role and subrole of one element, as far as it reports them (AT-SPI reports no subroles).
struct Element {
    std::optional<std::string> role;
    std::optional<std::string> subrole;
};

// True when the focused element or one of its `parents` nearest ancestors (the chain starts with the element and
// goes outwards) is a password field.
bool isSecure(const std::vector<Element>& chain);

}  // namespace tolvex::SecureField
