#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Notices/LicenseIndex.hpp"

namespace tolvex {

// The legal notices as one plain text: a title, the app's licence, the list of components, the use restrictions of
// the models that carry them, and the licence texts, where an Apache 2.0 or MIT text several components share is
// printed once with each one's notice. Headings are underlined so that LicenseBlocks finds them again: one text
// serves for display, copying and search. Pure functions: any thread may call them.
namespace LicenseDocument {

enum class Platform { here, phone };

// A file of the notices folder by its name: its whole text, or none when it is absent or not UTF-8. Called more than
// once for some files, so it must have no side effects.
using Reader = std::function<std::optional<std::string>(const std::string& file)>;

// Never fails: a file that cannot be read is named in the text instead.
std::string compose(const LicenseIndex& index, const Reader& read, const std::optional<std::string>& language,
                    Platform platform);

// The lines before a licence text as its notice: trimmed, without separator lines of "-" and "=", trimmed whole.
std::string notice(std::string_view text);

}  // namespace LicenseDocument

}  // namespace tolvex
