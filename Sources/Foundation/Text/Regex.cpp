/*
 * Wraps ICU regular expressions behind an interface that speaks UTF-8 and byte offsets. A Regex
 * holds the compiled pattern; each operation builds a Search, which converts the text to UTF-16,
 * runs the matcher and maps positions back. A RegexCursor keeps one Search alive so that stepping
 * through a text converts it only once. ICU status codes become RegexError, except that an unknown
 * group name is an empty result.
 */
#include "Text/Regex.hpp"

#include <unicode/regex.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <climits>
#include <iterator>

#include "Text/Utf16.hpp"

namespace tolvex::text {

namespace {

// ICU calls do nothing when handed a status that has already failed, so each call here starts from
// a fresh one and is checked right after. Warnings are not failures and pass.
void check(UErrorCode status, std::string_view what) {
    if (U_FAILURE(status)) throw RegexError(std::string(what) + ": " + u_errorName(status));
}

// Options are combined as bits, so each one is tested on its own and several can be set together.
uint32_t icuFlags(RegexOption options) {
    auto has = [options](RegexOption option) {
        return (static_cast<unsigned>(options) & static_cast<unsigned>(option)) != 0;
    };
    uint32_t flags = 0;
    if (has(RegexOption::caseInsensitive)) flags |= UREGEX_CASE_INSENSITIVE;
    if (has(RegexOption::multiline)) flags |= UREGEX_MULTILINE;
    if (has(RegexOption::dotMatchesAll)) flags |= UREGEX_DOTALL;
    return flags;
}

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// One run of the matcher over a text. ICU matches UTF-16, so the text is converted once and every
// UTF-16 position found is mapped back to its byte offset.
class Search {
public:
    Search(const icu::RegexPattern& pattern, std::string_view text) : text_(text), utf16_(toUtf16WithOffsets(text)) {
        // ICU indexes with int32_t; checking first keeps the cast below from overflowing.
        if (utf16_.units.size() > INT32_MAX) throw RegexError("text too long for a regular expression");
        // This form of setTo makes a read-only alias of the buffer instead of copying it; `false`
        // says that no terminating zero is promised. The units must therefore stay in place as
        // long as the matcher runs, which is also why a Search cannot be copied.
        units_.setTo(false, utf16_.units.data(), static_cast<int32_t>(utf16_.units.size()));
        UErrorCode status = U_ZERO_ERROR;
        matcher_.reset(pattern.matcher(units_, status));
        check(status, "cannot start a regular-expression match");
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    icu::RegexMatcher& matcher() { return *matcher_; }

    // Takes byte positions and clamps them, so npos means the end of the text and a begin past the
    // end gives an empty range. Setting a region also resets the matcher. Under ICU's default
    // bounds "^" matches at the start of the region, and a lookbehind does not see the text before
    // it.
    void limitTo(std::size_t begin, std::size_t end) {
        end = std::min(end, text_.size());
        begin = std::min(begin, end);
        UErrorCode status = U_ZERO_ERROR;
        matcher_->region(unitAt(begin), unitAt(end), status);
        check(status, "invalid search range");
    }

    bool findNext() {
        UErrorCode status = U_ZERO_ERROR;
        bool found = matcher_->find(status);
        check(status, "regular-expression search failed");
        return found;
    }

    // Valid only right after findNext() returned true. Group 0 is the whole match, and the
    // captured texts are copies, so the result outlives the Search.
    RegexMatch current() const {
        RegexMatch match;
        for (int32_t group = 0; group <= matcher_->groupCount(); ++group) {
            UErrorCode status = U_ZERO_ERROR;
            int32_t start = matcher_->start(group, status);
            int32_t end = matcher_->end(group, status);
            check(status, "cannot read a match");
            // ICU reports -1 for a group that took no part. An empty entry holds its place so that
            // later groups keep their numbers.
            if (start < 0) {
                match.groups.emplace_back();
                continue;
            }
            RegexGroup captured;
            captured.utf16Begin = static_cast<std::size_t>(start);
            captured.utf16End = static_cast<std::size_t>(end);
            captured.begin = utf16_.byteOffsets[captured.utf16Begin];
            captured.end = utf16_.byteOffsets[captured.utf16End];
            captured.text = std::string(text_.substr(captured.begin, captured.end - captured.begin));
            match.groups.push_back(std::move(captured));
        }
        return match;
    }

private:
    // The UTF-16 position of the code point that holds the byte at `byte` (at most the size).
    int32_t unitAt(std::size_t byte) const {
        const auto& offsets = utf16_.byteOffsets;
        auto found = std::lower_bound(offsets.begin(), offsets.end(), byte);
        // A byte inside a character is not in the table, so the search lands one character too far
        // and steps back. In "aé!" the offsets begin 0, 1, 3: byte 2 finds 3, steps back to 1 and
        // answers unit 1. The second search picks the first unit that carries that offset.
        if (*found != byte) found = std::lower_bound(offsets.begin(), found, *std::prev(found));
        return static_cast<int32_t>(found - offsets.begin());
    }

    std::string_view text_;
    Utf16WithOffsets utf16_;
    icu::UnicodeString units_;
    // Declared last and so destroyed first, because the matcher refers to units_, which in turn
    // refers to utf16_.
    std::unique_ptr<icu::RegexMatcher> matcher_;
};

}  // namespace

// The source text is kept beside the compiled form for pattern() and for error messages. Matchers
// refer to the ICU pattern, so it must outlive them.
struct Regex::Compiled {
    std::string pattern;
    std::unique_ptr<icu::RegexPattern> icu;
};

std::string RegexMatch::text(std::size_t group) const {
    return group < groups.size() && groups[group] ? groups[group]->text : std::string();
}

Regex::Regex(std::string_view pattern, RegexOption options) {
    auto compiled = std::make_shared<Compiled>();
    compiled->pattern = std::string(pattern);
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    // Compilation reports a syntax error through the status and its position through `where`;
    // compiled_ is set only after success.
    compiled->icu.reset(icu::RegexPattern::compile(unicode(pattern), icuFlags(options), where, status));
    if (U_FAILURE(status))
        throw RegexError("invalid regular expression \"" + compiled->pattern + "\" at offset " +
                         std::to_string(where.offset) + ": " + u_errorName(status));
    compiled_ = std::move(compiled);
}

const std::string& Regex::pattern() const { return compiled_->pattern; }

// ICU gives the count through a matcher, so one is made without a text. Group 0 is not counted:
// "(a)(b)" gives 2.
std::size_t Regex::captureGroupCount() const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->icu->matcher(status));
    check(status, "cannot start a regular-expression match");
    return static_cast<std::size_t>(matcher->groupCount());
}

std::optional<std::size_t> Regex::groupNumber(std::string_view name) const {
    UErrorCode status = U_ZERO_ERROR;
    int32_t number = compiled_->icu->groupNumberFromName(unicode(name), status);
    if (U_FAILURE(status)) return std::nullopt;
    return static_cast<std::size_t>(number);
}

// The pattern must cover the whole text: "b" does not match "abc" here, while search() finds it.
bool Regex::matches(std::string_view text) const {
    Search search(*compiled_->icu, text);
    UErrorCode status = U_ZERO_ERROR;
    bool whole = search.matcher().matches(status);
    check(status, "regular-expression match failed");
    return whole;
}

bool Regex::search(std::string_view text) const {
    Search search(*compiled_->icu, text);
    return search.findNext();
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view text, std::size_t begin, std::size_t end) const {
    Search search(*compiled_->icu, text);
    search.limitTo(begin, end);
    if (!search.findNext()) return std::nullopt;
    return search.current();
}

// The matcher goes on from the end of the previous match and moves forward after an empty one, so
// the loop ends even for a pattern that matches nothing: "a*" on "baa" gives an empty match at 0,
// "aa" at 1 and an empty one at 3.
std::vector<RegexMatch> Regex::allMatches(std::string_view text, std::size_t begin, std::size_t end) const {
    Search search(*compiled_->icu, text);
    search.limitTo(begin, end);
    std::vector<RegexMatch> matches;
    while (search.findNext()) matches.push_back(search.current());
    return matches;
}

// Holds a view of the text and a matcher on the Regex's pattern but owns neither, so both must
// outlive the cursor.
struct RegexCursor::State {
    State(const icu::RegexPattern& pattern, std::string_view text) : search(pattern, text) {}
    Search search;
};

RegexCursor::RegexCursor(const Regex& regex, std::string_view text)
    : state_(std::make_unique<State>(*regex.compiled_->icu, text)) {}

RegexCursor::~RegexCursor() = default;

// Repositions the matcher without converting the text again; next() then searches from this byte
// to the end of the text.
void RegexCursor::restartAt(std::size_t begin) { state_->search.limitTo(begin, std::string_view::npos); }

std::optional<RegexMatch> RegexCursor::next() {
    if (!state_->search.findNext()) return std::nullopt;
    return state_->search.current();
}

std::string Regex::replaceAll(std::string_view text, std::string_view replacementTemplate) const {
    Search search(*compiled_->icu, text);
    // ICU's own replaceAll drops a failed search (its backtracking stack full, say) and answers the text as it was;
    // each search here reports its failure.
    const icu::UnicodeString replacement = unicode(replacementTemplate);
    icu::UnicodeString replaced;
    while (search.findNext()) {
        UErrorCode status = U_ZERO_ERROR;
        // Appends the text since the previous match and then the template, in which ICU expands $1
        // or ${name}. A reference to a group that the pattern lacks fails here, so it goes
        // unnoticed while nothing matches.
        search.matcher().appendReplacement(replaced, replacement, status);
        check(status, "invalid replacement template \"" + std::string(replacementTemplate) + "\"");
    }
    search.matcher().appendTail(replaced);
    std::string out;
    replaced.toUTF8String(out);
    return out;
}

// The returned text goes in literally, with no $ expansion. All matches are collected before the
// first call, so a failing search throws without `replacement` having run.
std::string Regex::replaceAll(std::string_view text,
                              const std::function<std::string(const RegexMatch&)>& replacement) const {
    std::string out;
    std::size_t copied = 0;
    for (const RegexMatch& match : allMatches(text)) {
        out.append(text.substr(copied, match.begin() - copied));
        out += replacement(match);
        copied = match.end();
    }
    out.append(text.substr(copied));
    return out;
}

// Gives one piece more than there are matches, empty ones included: "a,b," split at "," is "a",
// "b" and "". A text without a match comes back as a single piece.
std::vector<std::string> Regex::split(std::string_view text) const {
    std::vector<std::string> pieces;
    std::size_t pieceStart = 0;
    for (const RegexMatch& match : allMatches(text)) {
        pieces.emplace_back(text.substr(pieceStart, match.begin() - pieceStart));
        pieceStart = match.end();
    }
    pieces.emplace_back(text.substr(pieceStart));
    return pieces;
}

}  // namespace tolvex::text
