#include "Books/Formats/PDFRunningLines.hpp"

#include <algorithm>
#include <iterator>

#include "Books/BookText.hpp"
#include "Books/Formats/PDFPageText.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"

namespace tolvex::BookParsers {

namespace {

constexpr std::size_t longestPDFRunningLine = 80;
// A bound on the bytes of those 80 characters, so that a long line is passed over without counting them.
constexpr std::size_t longestPDFRunningLineBytes = 4'096;
constexpr std::int64_t fewestPagesForPDFRunningLines = 12;
constexpr std::size_t nearestPDFRunningPages = 2;

bool isPDFOrnament(char32_t c) {
    return c == U'-' || c == U'\u2013' || c == U'\u2014' || c == U'|' || c == U'\u00B7' || c == U'\u2022' || c == U'/';
}

// How a word may stand beside a page number: 0 when it may not, 1 for an ornament (dashes, bars), 2 for a
// number (digits, with ornaments between them).
int pdfPageNumberWordKind(std::string_view word) {
    bool digits = false;
    for (std::size_t at = 0; at < word.size();) {
        const text::CodePoint point = text::codePointAt(word, at);
        if (point.value >= U'0' && point.value <= U'9')
            digits = true;
        else if (!isPDFOrnament(point.value))
            return 0;
        at += point.length;
    }
    return digits ? 2 : 1;
}

// Past the page number, with its ornaments, at the start of `words` from `first` towards `last`.
template <typename Iterator>
Iterator pastPDFPageNumber(Iterator first, Iterator last) {
    bool number = false;
    while (first != last) {
        const int kind = pdfPageNumberWordKind(*first);
        if (kind == 0 || (kind == 2 && number)) break;
        number = number || kind == 2;
        ++first;
    }
    return first;
}

// The first (or last) non-empty line of a page that is not a page number, when it is short enough to run.
std::optional<std::string> pdfEdgeLine(const std::vector<std::string>& lines, PDFRunningLines::End end) {
    const auto candidate = [](const std::string& line) { return !line.empty() && !isPDFPageNumberLine(line); };
    const auto pick = [](const std::string& line) -> std::optional<std::string> {
        if (line.size() > longestPDFRunningLineBytes || text::graphemeCount(line) > longestPDFRunningLine)
            return std::nullopt;
        return line;
    };
    if (end == PDFRunningLines::End::top) {
        const auto found = std::ranges::find_if(lines, candidate);
        return found == lines.end() ? std::nullopt : pick(*found);
    }
    const auto found = std::ranges::find_if(lines.rbegin(), lines.rend(), candidate);
    // A page of one such line has it at the top only.
    if (found == lines.rend() || std::count_if(lines.begin(), lines.end(), candidate) < 2) return std::nullopt;
    return pick(*found);
}

}  // namespace

std::string pdfRunningKey(std::string_view line) {
    const std::vector<std::string> words = text::whitespaceWords(line);
    const auto first = pastPDFPageNumber(words.begin(), words.end());
    const auto last = pastPDFPageNumber(words.rbegin(), std::make_reverse_iterator(first)).base();
    if (first == last) return text::joined(words, " ");
    return text::joined(std::vector<std::string>(first, last), " ");
}

PDFRunningLines::PDFRunningLines(const std::vector<std::vector<std::string>>& pages) {
    tops_.reserve(pages.size());
    bottoms_.reserve(pages.size());
    for (const std::vector<std::string>& lines : pages) {
        for (const End end : {End::top, End::bottom}) {
            std::optional<Edge> found;
            if (std::optional<std::string> line = pdfEdgeLine(lines, end)) {
                std::string key = pdfRunningKey(*line);
                ++counts_[key];
                found = Edge{std::move(*line), std::move(key)};
            }
            (end == End::top ? tops_ : bottoms_).push_back(std::move(found));
        }
    }
    threshold_ = std::max(fewestPagesForPDFRunningLines, std::ssize(pages)) / 4;
}

bool PDFRunningLines::drops(std::size_t page, const std::string& line, End end) const {
    if (line.size() > longestPDFRunningLineBytes) return false;
    const std::string key = pdfRunningKey(line);
    if (key.empty()) return false;
    const auto counted = counts_.find(key);
    const std::optional<Edge>& own = edge(page, end);
    const bool runs = (counted != counts_.end() && counted->second >= threshold_) ||
                      (own && own->text == line && repeatsNearby(page, key, end));
    if (!runs) return false;
    return !BookText::looksLikeHeading(line) || continuesHeadJustBefore(page, line, key, end);
}

bool PDFRunningLines::repeatsNearby(std::size_t page, const std::string& key, End end) const {
    const std::size_t from = page - std::min(page, nearestPDFRunningPages);
    const std::size_t to = std::min(page + nearestPDFRunningPages + 1, tops_.size());
    for (std::size_t other = from; other < to; ++other) {
        const std::optional<Edge>& near = edge(other, end);
        if (other != page && near && near->key == key) return true;
    }
    return false;
}

// "Chapter Two" then "Chapter Two 5" and "Chapter Two 7", or "Глава 3" twice, are one head running on; "Chapter 2"
// then "Chapter 3" are two chapters, since a lone word before a number is no head a page number is added to.
bool PDFRunningLines::continuesHeadJustBefore(std::size_t page, const std::string& line, const std::string& key,
                                              End end) const {
    for (std::size_t back = 1; back <= nearestPDFRunningPages && back <= page; ++back) {
        const std::optional<Edge>& before = edge(page - back, end);
        if (!before) continue;
        if (before->text == line || before->text == key) return true;
        const bool bothNumbered = before->key != before->text && key != line;
        if (bothNumbered && before->key == key && key.find(' ') != std::string::npos) return true;
    }
    return false;
}

const std::optional<PDFRunningLines::Edge>& PDFRunningLines::edge(std::size_t page, End end) const {
    return end == End::top ? tops_[page] : bottoms_[page];
}

}  // namespace tolvex::BookParsers
