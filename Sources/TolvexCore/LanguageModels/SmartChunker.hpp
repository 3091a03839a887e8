#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// Cuts a long text into parts that a language model can take one at a time, preferring sentence ends, then
// clause breaks, then spaces, and puts the answers for the parts back together with the spacing the input had.
// Lengths are UTF-16 code units. A plain value; any thread may use it.
struct SmartChunker {
    // One part of a cut text.
    struct Part {
        std::string text;       // trimmed of white space and line breaks
        std::string separator;  // the white space that followed it in the input; empty for the last part

        friend bool operator==(const Part&, const Part&) = default;
    };

    int maxChars = 0;  // the longest part

    explicit SmartChunker(int maxChars) : maxChars(maxChars) {}
    // maxChars = floor(t × charsPerToken), where t is maxTokens, or 1200 when that is 0 or less.
    SmartChunker(int maxTokens, double charsPerToken);

    // The parts in order: none for a blank text, one for a trimmed text of at most maxChars, otherwise parts of at
    // most maxChars each. A sentence is cut only when it alone is too long.
    std::vector<Part> parts(std::string_view text) const;

    // The texts of `parts`, in order.
    std::vector<std::string> split(std::string_view text) const;

    // The answers for `parts`, in order, trimmed and joined: blank answers are left out; between two kept answers
    // go the line breaks of the earlier part's separator (at most two), or one space where it has white space but
    // no line break, or where it is empty after a CJK sentence end; no space between two CJK characters.
    static std::string join(const std::vector<std::string>& answers, const std::vector<Part>& parts);
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const SmartChunker::Part& part);

}  // namespace tolvex
