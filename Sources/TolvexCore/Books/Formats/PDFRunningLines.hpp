#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolvex::BookParsers {

// The running heads and feet of a PDF's pages, found in one pass over the lines of every page before any page is
// joined. A line at the top or bottom of a page runs when, its page number left out ("The Sea 23" and "24 The Sea"
// alike), it opens or closes a quarter of the pages (at least three), or stands at the same end of a page at
// most two pages away: a head that changes from chapter to chapter, on every page or every other one. A chapter
// heading stays on the first of the pages it heads.
class PDFRunningLines {
public:
    enum class End { top, bottom };

    explicit PDFRunningLines(const std::vector<std::vector<std::string>>& pages);

    // Whether `line`, among the lines at the `end` of page `page`, is a running line to drop.
    bool drops(std::size_t page, const std::string& line, End end) const;

private:
    struct Edge {
        std::string text;
        std::string key;
    };

    bool repeatsNearby(std::size_t page, const std::string& key, End end) const;
    bool continuesHeadJustBefore(std::size_t page, const std::string& line, const std::string& key, End end) const;
    const std::optional<Edge>& edge(std::size_t page, End end) const;

    std::vector<std::optional<Edge>> tops_;
    std::vector<std::optional<Edge>> bottoms_;
    std::unordered_map<std::string, std::int64_t> counts_;  // by key
    std::int64_t threshold_ = 0;
};

// A line as running lines are compared: its words, without one page number (digits) and the dashes or bars around
// it at either end; a line of nothing else as it stands, its words joined.
std::string pdfRunningKey(std::string_view line);

}  // namespace tolvex::BookParsers
