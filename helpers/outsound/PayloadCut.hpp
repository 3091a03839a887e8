#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvex::outsound {

// A command line with its long payload cut out, so that the JSON parser, which takes a string a character at a
// time, reads only the rest. The first string of the line that is long and all base64 characters is replaced by
// `standIn`, a string whose value ("\0") no other string of the line can have: the line then holds no "\u0000",
// the only way to write that value. Whether the line is valid JSON, and what it says, stay as they were.
struct PayloadCut {
    static constexpr std::string_view standIn = R"("\u0000")";
    static constexpr std::size_t shortest = 4096;  // characters of a string worth cutting

    std::string rest;          // the line with `standIn` in the payload's place
    std::string_view payload;  // the payload's characters, inside the line given

    // Nothing when the line has no such string, or holds "\u0000" already.
    static std::optional<PayloadCut> of(std::string_view line);

    // Whether `value`, a string of the parsed rest, is the stand-in's.
    static bool isStandIn(std::string_view value) { return value == std::string_view("\0", 1); }
};

}  // namespace tolvex::outsound
