#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// One display block of a notices text.
struct LicenseBlock {
    enum class Kind { title, part, section, paragraph, item, centered };

    Kind kind;
    std::string text;
    int indent = 0;                     // leading blanks of its first line; 0 for headings and centred lines
    std::optional<std::string> marker;  // an item's list marker as written ("•", "-", "2.3.", "(a)")

    bool operator==(const LicenseBlock&) const = default;
};

// The blocks of a notices text in order: headings by their underline ("=", "-", "·"), list items by their marker,
// short deeply indented lines as centred, and the rest as paragraphs whose wrapped lines are joined again. Linear in
// the text; any thread.
std::vector<LicenseBlock> licenseBlocks(std::string_view text);

}  // namespace tolvex
