/*
 * Picks the first paragraph of the body from the document summaries, which are searched in the
 * order given.
 */
#include "Books/Formats/EPUBBodyStart.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "Books/BookText.hpp"

namespace tolvex::BookParsers {

namespace {

bool hasFrontMatterFileName(std::string_view path) {
    static constexpr std::array<std::string_view, 8> words = {"cover",    "title", "toc",     "copyright",
                                                              "colophon", "dedic", "imprint", "front"};
    // Folder names don't count. Without a slash, rfind gives npos and adding 1 wraps to 0, so the
    // whole path is the name.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    return std::ranges::any_of(words, [name](std::string_view word) { return name.find(word) != name.npos; });
}

bool isBodyDocument(const EPUBDocumentSummary& summary) {
    if (hasFrontMatterFileName(summary.path) || BookText::isFrontMatterTitle(summary.title)) return false;
    if (summary.charCount < 350 && BookText::isCopyrightOrCatalogText(summary.sample)) return false;
    // Either measure is enough: two short paragraphs pass, and so does a single block of 280
    // characters.
    return summary.nonHeadingCount >= 2 || summary.charCount >= 280;
}

}  // namespace

std::int64_t epubBodyStart(const std::vector<EPUBDocumentSummary>& summaries,
                           const std::optional<std::string>& bodyStartPath) {
    if (bodyStartPath) {
        const auto named = std::ranges::find(summaries, *bodyStartPath, &EPUBDocumentSummary::path);
        // A named document that starts at paragraph 0 or gave no text doesn't settle it, and the
        // search below decides.
        if (named != summaries.end() && named->startIndex > 0) return named->startIndex;
    }
    const auto body = std::ranges::find_if(summaries, isBodyDocument);
    return body == summaries.end() ? 0 : body->startIndex;
}

}  // namespace tolvex::BookParsers
