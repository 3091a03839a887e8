/*
 * Recognises what a single Markdown line is and cuts out its parts, such as a heading's title, a
 * list item's content or a table row's cells. The functions keep no state; those that take `rest`
 * are written for a line whose leading spaces and tabs indentOf has split off. Their string_view
 * results point into the caller's text and must not outlive it, while labels and cells are copies.
 * One line can pass several checks, as "---" is both a setext underline and a thematic break, so
 * the order in which they are asked decides its meaning. linkLabels alone walks a whole text.
 */
#include "Books/Markup/MarkdownLine.hpp"

#include <algorithm>

#include "Text/CaseMapping.hpp"
#include "Text/Trim.hpp"

namespace tolvex::BookParsers::MarkdownLine {

namespace {

constexpr std::size_t tabStop = 4;
constexpr std::size_t deepestHeading = 6;
constexpr std::size_t shortestFence = 3;
constexpr std::size_t longestListNumber = 9;
constexpr std::size_t widestListGap = 4;
// withoutReferences in MarkdownInline.cpp limits the labels it looks up to the same length; with a
// smaller limit there, a longer label collected here would never be matched.
constexpr std::size_t longestLabel = 999;

bool isLineSpace(char character) { return character == ' ' || character == '\t'; }

std::string_view withoutTrailingSpace(std::string_view text) {
    while (!text.empty() && isLineSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view withoutLeadingSpace(std::string_view text) {
    while (!text.empty() && isLineSpace(text.front())) text.remove_prefix(1);
    return text;
}

// Length of the run of `character` that `text` starts with: 0 if it starts with another one or is
// empty, the full size if it holds nothing else.
std::size_t runOf(std::string_view text, char character) {
    const std::size_t end = text.find_first_not_of(character);
    return end == std::string_view::npos ? text.size() : end;
}

// The content after a list mark of `markWidth` bytes: a space or tab must follow unless the line ends there.
std::optional<ListItem> itemAfterMark(std::string_view rest, std::size_t markWidth, std::string_view number) {
    const std::string_view after = rest.substr(markWidth);
    if (!after.empty() && !isLineSpace(after.front())) return std::nullopt;
    const std::string_view content = withoutLeadingSpace(after);
    std::size_t gap = after.size() - content.size();
    // A wider gap starts code inside the item; the item's text starts one column after its mark.
    if (gap > widestListGap || content.empty()) gap = 1;
    return ListItem{content, markWidth + gap, number};
}

// The end of a title in quotes or parentheses that closes the line, or none.
bool isLinkTitle(std::string_view title) {
    // A lone quote would otherwise count as both its opening and its closing mark.
    if (title.size() < 2) return false;
    const char open = title.front();
    const char close = open == '(' ? ')' : open;
    return (open == '"' || open == '\'' || open == '(') && title.back() == close;
}

}  // namespace

Indented indentOf(std::string_view line) {
    Indented indented;
    std::size_t at = 0;
    for (; at < line.size() && isLineSpace(line[at]); ++at)
        indented.columns = line[at] == '\t' ? (indented.columns / tabStop + 1) * tabStop : indented.columns + 1;
    indented.rest = line.substr(at);
    return indented;
}

std::optional<std::string_view> atxHeading(std::string_view rest) {
    const std::size_t marks = runOf(rest, '#');
    if (marks == 0 || marks > deepestHeading) return std::nullopt;
    if (marks < rest.size() && !isLineSpace(rest[marks])) return std::nullopt;
    std::string_view title = withoutTrailingSpace(withoutLeadingSpace(rest.substr(marks)));
    // For "## a ##" the title is "a ##" and `closing` finds the space at 1, which leaves "a". For
    // "# C#" it finds the "C", so the "#" belongs to the title. A title of nothing but "#", or an
    // empty one, gives a heading with empty text, which differs from no heading.
    const std::size_t closing = title.find_last_not_of('#');
    if (closing == std::string_view::npos) return std::string_view();
    if (closing + 1 < title.size() && isLineSpace(title[closing]))
        title = withoutTrailingSpace(title.substr(0, closing));
    return title;
}

bool isSetextUnderline(std::string_view rest) {
    const std::string_view marks = withoutTrailingSpace(rest);
    return !marks.empty() && (marks.front() == '=' || marks.front() == '-') &&
           runOf(marks, marks.front()) == marks.size();
}

bool isThematicBreak(std::string_view rest) {
    if (rest.empty() || (rest.front() != '*' && rest.front() != '-' && rest.front() != '_')) return false;
    std::size_t marks = 0;
    for (const char character : rest) {
        if (character == rest.front())
            ++marks;
        else if (!isLineSpace(character))
            return false;
    }
    return marks >= 3;
}

std::optional<Fence> fenceOpening(std::string_view rest) {
    if (rest.empty() || (rest.front() != '`' && rest.front() != '~')) return std::nullopt;
    const Fence fence{rest.front(), runOf(rest, rest.front())};
    if (fence.length < shortestFence) return std::nullopt;
    // A backtick after the opening run means inline code, as in "```a```"; a "~" fence has no such
    // limit.
    if (fence.mark == '`' && rest.find('`', fence.length) != std::string_view::npos) return std::nullopt;
    return fence;
}

// The closing run may be longer than the opening one, but nothing except spaces or tabs may
// follow: "````" closes a fence of three, "```cpp" does not.
bool closesFence(std::string_view rest, const Fence& fence) {
    const std::size_t marks = runOf(rest, fence.mark);
    return marks >= fence.length && withoutTrailingSpace(rest.substr(marks)).empty();
}

std::optional<ListItem> listItem(std::string_view rest) {
    if (rest.empty()) return std::nullopt;
    if (rest.front() == '-' || rest.front() == '+' || rest.front() == '*') return itemAfterMark(rest, 1, {});
    const std::size_t digits = rest.find_first_not_of("0123456789");
    // npos means that the line is digits to its end, so no "." or ")" can follow them.
    if (digits == 0 || digits == std::string_view::npos || digits > longestListNumber) return std::nullopt;
    if (rest[digits] != '.' && rest[digits] != ')') return std::nullopt;
    return itemAfterMark(rest, digits + 1, rest.substr(0, digits + 1));
}

std::optional<std::string> linkDefinitionLabel(std::string_view rest) {
    if (!rest.starts_with('[') || rest.starts_with("[^")) return std::nullopt;
    // Stopping at either bracket rejects a label with a "[" inside. As the label starts at 1,
    // `close` is its length plus one, hence the limit of longestLabel + 1.
    const std::size_t close = rest.find_first_of("[]", 1);
    if (close == std::string_view::npos || rest[close] != ']' || close > longestLabel + 1) return std::nullopt;
    const std::string_view label = rest.substr(1, close - 1);
    if (text::isBlank(label) || label.ends_with('\\') || rest.substr(close + 1, 1) != ":") return std::nullopt;
    std::string_view destination = withoutTrailingSpace(withoutLeadingSpace(rest.substr(close + 2)));
    if (destination.empty()) return std::nullopt;
    if (destination.starts_with('<')) {
        const std::size_t end = destination.find('>');
        if (end == std::string_view::npos) return std::nullopt;
        destination.remove_prefix(end + 1);
    } else {
        // Without a space or tab the search gives npos, and the minimum then takes the whole rest
        // as destination.
        destination.remove_prefix(std::min(destination.size(), destination.find_first_of(" \t")));
    }
    const std::string_view title = withoutLeadingSpace(destination);
    // Equal sizes mean that no space came before the title, as in "<a>\"t\"", which is refused.
    // Any other words after the destination also make the line plain text.
    if (!title.empty() && (title.size() == destination.size() || !isLinkTitle(title))) return std::nullopt;
    return normalisedLabel(label);
}

// Definitions and references must both pass through here, or "[Foo  Bar]" would miss the label
// "foo bar".
std::string normalisedLabel(std::string_view label) {
    return text::caseFolded(text::joined(text::whitespaceWords(label), " "));
}

std::unordered_set<std::string> linkLabels(std::string_view text) {
    std::unordered_set<std::string> labels;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        const Indented line = indentOf(text.substr(from, end - from));
        // Four columns or more make a line indented code, not a definition.
        if (line.columns < tabStop && line.rest.starts_with('['))
            if (auto label = linkDefinitionLabel(line.rest)) labels.insert(*std::move(label));
        from = end + 1;
    }
    return labels;
}

std::vector<std::string> tableCells(std::string_view rest) {
    std::string_view row = withoutTrailingSpace(rest);
    if (row.starts_with('|')) row.remove_prefix(1);
    if (row.ends_with('|') && !row.ends_with("\\|")) row.remove_suffix(1);
    // Starting with one cell makes even an empty row give one empty cell; each bar then opens the
    // next, so "a||b" gives "a", "" and "b".
    std::vector<std::string> cells(1);
    for (std::size_t at = 0; at < row.size(); ++at) {
        if (row[at] == '\\' && at + 1 < row.size() && row[at + 1] == '|') {
            cells.back() += '|';
            ++at;
        } else if (row[at] == '|') {
            cells.emplace_back();
        } else {
            cells.back() += row[at];
        }
    }
    // The trimmed view points into `cell` itself, so it is copied to a new string before the
    // assignment.
    for (std::string& cell : cells) cell = std::string(withoutTrailingSpace(withoutLeadingSpace(cell)));
    return cells;
}

bool isTableDelimiterRow(std::string_view rest) {
    // Without a bar, "---" would pass as a row of one cell, though it may underline a heading.
    if (rest.find('|') == std::string_view::npos) return false;
    return std::ranges::all_of(tableCells(rest), [](std::string_view cell) {
        if (cell.starts_with(':')) cell.remove_prefix(1);
        if (cell.ends_with(':')) cell.remove_suffix(1);
        // A cell of just ":" is empty once its colon is gone and fails; ":--:" leaves "--" and
        // passes.
        return !cell.empty() && runOf(cell, '-') == cell.size();
    });
}

}  // namespace tolvex::BookParsers::MarkdownLine
