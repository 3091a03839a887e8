/*
 * Turns a page's extracted lines into flowing paragraphs, and tells page-number and contents lines
 * from the rest. The joining first measures the whole page, then appends line by line to one
 * string; how that string ends, together with the previous line's length and whether it was a
 * heading, decides between a paragraph break, a space and no separator.
 */
#include "Books/Formats/PDFPageText.hpp"

#include <algorithm>

#include "Books/BookText.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Regex.hpp"

namespace tolvex::BookParsers {

namespace {

constexpr std::size_t longestShortHeading = 80;
constexpr std::size_t widePageCharacters = 40;
constexpr double shortLineShare = 0.85;
constexpr std::string_view paragraphBreak = "\n\n";

bool isShortHeading(std::string_view line) {
    return text::graphemeCount(line) <= longestShortHeading && BookText::looksLikeHeading(line);
}

// A closing » or straight quote counts by itself, whatever mark stands before it.
bool endsWithSentence(std::string_view text) {
    if (text.empty()) return false;
    const char32_t last = text::codePointBefore(text, text.size()).value;
    return last == U'.' || last == U'!' || last == U'?' || last == U'\u2026' || last == U'\u00BB' || last == U'"';
}

bool opensDialogue(std::string_view line) { return line.starts_with("\u2014") || line.starts_with("- "); }

// A word broken at the line's end: "exam-" before "ple".
bool continuesBrokenWord(std::string_view result, std::string_view line) {
    // The size check leaves a character before the hyphen to read; a digit there, as in "1990-",
    // keeps the hyphen.
    if (!result.ends_with('-') || result.size() < 2 || line.empty()) return false;
    return text::isLetter(text::codePointBefore(result, result.size() - 1).value) &&
           text::isLetter(text::codePointAt(line, 0).value);
}

}  // namespace

std::string joinPDFPageLines(const std::vector<std::string>& lines) {
    std::vector<std::size_t> lengths;
    lengths.reserve(lines.size());
    for (const std::string& line : lines) lengths.push_back(text::graphemeCount(line));
    const std::size_t maxLength = lengths.empty() ? 0 : *std::ranges::max_element(lengths);
    const double shortLimit = static_cast<double>(maxLength) * shortLineShare;

    std::string result;
    std::size_t previousLength = 0;
    bool previousIsHeading = false;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const std::string& line = lines[at];
        if (line.empty()) {
            // A run of empty lines adds one break, and leading ones add none. The previous-line
            // values go stale here, but the next filled line is appended without reading them.
            if (!result.empty() && !result.ends_with(paragraphBreak)) result += paragraphBreak;
            continue;
        }
        const bool heading = isShortHeading(line);
        if (result.empty() || result.ends_with(paragraphBreak)) {
            result += line;
        } else if (heading || previousIsHeading) {
            result += paragraphBreak;
            result += line;
        } else if (continuesBrokenWord(result, line)) {
            result.pop_back();
            result += line;
        } else {
            // With a longest line of 50 characters the limit is 42.5, so a line of 42 is short and
            // one of 43 is not. On a page whose longest line is under 40, every line counts as
            // short.
            const bool previousIsShort =
                maxLength < widePageCharacters || static_cast<double>(previousLength) < shortLimit;
            result += endsWithSentence(result) && (previousIsShort || opensDialogue(line)) ? paragraphBreak : " ";
            result += line;
        }
        previousLength = lengths[at];
        previousIsHeading = heading;
    }
    return result;
}

bool isPDFPageNumberLine(std::string_view line) {
    static const text::Regex pageNumber("^(?:[-–—]\\s*)?\\d{1,5}(?:\\s*[-–—])?$");
    return pageNumber.search(line);
}

// The answer of the pattern (\.\.\.|…|\s{2,})\d+\s*$, read from the line's end: past the trailing white space
// (every line terminator $ may stand before is white space too) and the digits before it, what precedes the
// whole run of digits must be a leader or two white-space characters, since no leader ends in a digit.
bool isPDFContentsLine(std::string_view line) {
    std::size_t end = line.size();
    const auto before = [&](std::size_t at) { return text::codePointBefore(line, at); };
    while (end > 0 && text::isWhitespace(before(end).value)) end -= before(end).length;
    std::size_t digits = end;
    while (digits > 0 && text::isDigit(before(digits).value)) digits -= before(digits).length;
    // Either the line does not end in a number, or it is nothing but digits and no leader can
    // precede them.
    if (digits == end || digits == 0) return false;
    const std::string_view lead = line.substr(0, digits);
    if (lead.ends_with("...") || lead.ends_with("\u2026")) return true;
    // In "Intro  12" the digits start at 7 and the characters at 6 and 5 are both white space, so
    // it passes; "Intro 12" fails.
    const text::CodePoint last = before(digits);
    return text::isWhitespace(last.value) && last.offset > 0 && text::isWhitespace(before(last.offset).value);
}

}  // namespace tolvex::BookParsers
