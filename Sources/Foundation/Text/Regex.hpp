#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex::text {

// A pattern that does not compile, a replacement template that does not fit the pattern, or a
// match that ran out of the engine's backtracking stack.
class RegexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class RegexOption : unsigned {
    none = 0,
    caseInsensitive = 1,  // full Unicode case folding: Cyrillic, Greek and the rest fold too
    multiline = 2,        // ^ and $ also match at line starts and ends
    dotMatchesAll = 4,    // . also matches line breaks
};

constexpr RegexOption operator|(RegexOption a, RegexOption b) {
    return static_cast<RegexOption>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// One capture group of a match: byte offsets into the searched UTF-8 text, the same positions in
// UTF-16 units, and the captured text.
struct RegexGroup {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t utf16Begin = 0;
    std::size_t utf16End = 0;
    std::string text;
};

struct RegexMatch {
    // [0] is the whole match, then the capture groups in pattern order; a group that took no part
    // in the match is empty.
    std::vector<std::optional<RegexGroup>> groups;

    std::size_t begin() const { return groups[0]->begin; }
    std::size_t end() const { return groups[0]->end; }
    // The text of a group; empty when it took no part (or does not exist).
    std::string text(std::size_t group = 0) const;
};

// A compiled ICU regular expression (ICU syntax: \p{L}, look-behind, named groups, Unicode-aware
// \w \s \d \b) used on UTF-8 text. Ill-formed UTF-8 in the text is read as U+FFFD; offsets still
// refer to the bytes given. Matches are found left to right without overlap; after an empty match
// the search goes on one character later. Compiled once, a Regex may be used from any number of
// threads at the same time. Every member throws RegexError when the engine fails.
class Regex {
public:
    // Throws RegexError naming the pattern, the offset and ICU's reason when it does not compile.
    explicit Regex(std::string_view pattern, RegexOption options = RegexOption::none);

    const std::string& pattern() const;
    std::size_t captureGroupCount() const;
    // The number of the group named `name`; nothing when there is no such group.
    std::optional<std::size_t> groupNumber(std::string_view name) const;

    // Whether the whole text matches.
    bool matches(std::string_view text) const;
    // Whether the text holds a match anywhere.
    bool search(std::string_view text) const;

    // Searches only the bytes [begin, end) of the text (clamped); ^, $ and \A match at the ends of
    // that range, and look-around does not see past it. Offsets stay those of the whole text.
    std::optional<RegexMatch> firstMatch(std::string_view text, std::size_t begin = 0,
                                         std::size_t end = std::string_view::npos) const;
    std::vector<RegexMatch> allMatches(std::string_view text, std::size_t begin = 0,
                                       std::size_t end = std::string_view::npos) const;

    // Replaces every match by the template, where $n is group n, ${name} a named group and a
    // backslash takes the next character literally ("\\$"). The result is well-formed UTF-8.
    std::string replaceAll(std::string_view text, std::string_view replacementTemplate) const;
    // Replaces every match by what `replacement` returns for it; the text between matches is
    // copied byte for byte.
    std::string replaceAll(std::string_view text,
                           const std::function<std::string(const RegexMatch&)>& replacement) const;

    // The pieces of text between matches, in order, empty pieces included (capture groups are
    // not added): splitting "a,b," at "," gives "a", "b", "".
    std::vector<std::string> split(std::string_view text) const;

private:
    friend class RegexCursor;
    struct Compiled;
    std::shared_ptr<const Compiled> compiled_;
};

// The matches of one pattern in one text, found one at a time: the text is converted once, and each search from a
// new start costs only the part of the text it reads, so a long text may be searched from many places. The
// matches from a start are those of `allMatches(text, start)`, in order. The text must outlive the cursor; one
// cursor serves one thread.
class RegexCursor {
public:
    RegexCursor(const Regex& regex, std::string_view text);
    ~RegexCursor();
    RegexCursor(const RegexCursor&) = delete;
    RegexCursor& operator=(const RegexCursor&) = delete;

    // The next searches begin at byte `begin` and see nothing before it.
    void restartAt(std::size_t begin);
    // The next match; none when the text holds no more.
    std::optional<RegexMatch> next();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tolvex::text
