/*
 * Splits the query into words, folds each and searches the folded text for it, collecting byte
 * ranges of the original text.
 */
#include "PageKit/QueryMarks.hpp"

#include <optional>
#include <string>

#include "Text/CaseMapping.hpp"
#include "Text/FoldedText.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex::QueryMarks {

namespace {

std::vector<std::string> queryMarkWords(std::string_view query) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= query.size()) {
        // "ab  cd" gives 0 to 2, then an empty piece at 3 that is skipped, then 4 to 6; start
        // becomes 7, past the size of 6, and the loop ends.
        const std::size_t end = std::min(query.find(' ', start), query.size());
        if (end > start) words.emplace_back(query.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

}  // namespace

std::vector<Mark> of(std::string_view text, std::string_view query) {
    std::vector<Mark> found;
    std::optional<text::FoldedText> line;
    for (const std::string& word : queryMarkWords(query)) {
        if (text::graphemeCount(word) < 2) continue;
        const std::string needle = text::folded(word);
        if (needle.empty()) continue;
        // The text is folded once, and only if some word is worth searching.
        if (!line) line.emplace(text);
        std::size_t from = 0;
        while (const auto range = line->find(needle, from)) found.push_back({range->begin, range->end});
    }
    return found;
}

}  // namespace tolvex::QueryMarks
