/*
 * Keeps bookmark lists by value and moves single bookmarks to and from JSON. The list functions
 * build a new vector and rely on the ordering and equality of BookPosition, so a place is compared
 * by paragraph first, then by word. Stored text goes through a nesting check, the parser and then
 * the object reader, which hands the nested position to its own reader. Ids are put in upper case
 * both when written and when read, so two spellings of one id compare equal after a read.
 */
#include "Books/Reader/BookBookmarks.hpp"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>

#include "Books/BookJSON.hpp"
#include "Books/BookJSONMembers.hpp"
#include "Books/BookText.hpp"
#include "Settings/SettingsFile.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/JSONNesting.hpp"

namespace tolvex {

namespace {

// 2001-01-01 00:00:00 UTC, the origin of stored times.
constexpr std::chrono::seconds storedTimeOrigin{978307200};

// Checks the shape only: 36 characters, hyphens after 8, 12, 16 and 20 digits, and hexadecimal
// digits of either case elsewhere.
bool isBookmarkUuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool hyphen = at == 8 || at == 13 || at == 18 || at == 23;
        // The cast matters because isxdigit is undefined for a negative char, which a byte of
        // non-ASCII text can be.
        if (hyphen ? text[at] != '-' : !std::isxdigit(static_cast<unsigned char>(text[at]))) return false;
    }
    return true;
}

}  // namespace

namespace BookBookmarks {

// With 10 words, word 3 and a count of 4 give words 3 to 6 and "…"; word 8 and a count of 5 give
// words 8 and 9 and no mark. A count of 0 or less gives "…" alone.
std::string snippet(const std::vector<BookParagraph>& paragraphs, const BookPosition& at, std::int64_t words) {
    if (at.paragraph < 0 || at.paragraph >= static_cast<std::int64_t>(paragraphs.size())) return {};
    const std::vector<BookWord> list = BookText::words(paragraphs[static_cast<std::size_t>(at.paragraph)].text);
    if (list.empty()) return {};
    const auto count = static_cast<std::int64_t>(list.size());
    // Needs the empty check above: with no words the upper bound would be -1, below the lower one,
    // which std::clamp does not allow.
    const std::int64_t start = std::clamp<std::int64_t>(at.word, 0, count - 1);
    // A negative count takes nothing; the end stays within the words, so no sum can overflow.
    const std::int64_t end = start + std::clamp<std::int64_t>(words, 0, count - start);
    std::string text;
    for (std::int64_t index = start; index < end; ++index) {
        if (index > start) text += ' ';
        text += list[static_cast<std::size_t>(index)].text;
    }
    if (end < count) text += "…";
    return text;
}

std::vector<BookBookmark> adding(const BookBookmark& bookmark, const std::vector<BookBookmark>& list) {
    const auto samePlace = [&](const BookBookmark& kept) { return kept.position == bookmark.position; };
    // The bookmark already at the place wins, so the new one's id, time and snippet are dropped.
    // The list goes back in the order it came, not sorted.
    if (std::any_of(list.begin(), list.end(), samePlace)) return list;
    std::vector<BookBookmark> added = list;
    added.push_back(bookmark);
    std::stable_sort(added.begin(), added.end(),
                     [](const BookBookmark& a, const BookBookmark& b) { return a.position < b.position; });
    return added;
}

// The end is exclusive so that a bookmark on the first word of the next page shows on that page
// and not on both.
std::vector<BookBookmark> on(const BookPosition& from, const std::optional<BookPosition>& to,
                             const std::vector<BookBookmark>& list) {
    std::vector<BookBookmark> found;
    std::copy_if(list.begin(), list.end(), std::back_inserter(found), [&](const BookBookmark& bookmark) {
        return from <= bookmark.position && (!to || bookmark.position < *to);
    });
    return found;
}

}  // namespace BookBookmarks

// A bookmark made one minute into 2001 is 978307260 seconds after the Unix epoch and is stored as
// 60.0; earlier times come out negative.
nlohmann::json toJson(const BookBookmark& bookmark) {
    return {{"id", text::uppercased(bookmark.id)},
            {"position", toJson(bookmark.position)},
            {"created", (bookmark.created.time_since_epoch() - storedTimeOrigin).count()},
            {"snippet", bookmark.snippet}};
}

BookBookmark bookBookmarkFromJson(const nlohmann::json& json) {
    using namespace BookJSONMembers;
    if (!json.is_object()) throw BookDecodingError("a bookmark is not an object");
    const std::string id = textOf(json, "id");
    // Checked before the upper-casing below, so only hexadecimal digits and hyphens reach it.
    if (!isBookmarkUuid(id)) throw BookDecodingError("\"id\" is not a UUID");
    const double created = numberOf(json, "created");
    return {text::uppercased(id), bookPositionFromJson(objectOf(json, "position")),
            BookTime(std::chrono::duration<double>(created) + storedTimeOrigin), textOf(json, "snippet")};
}

BookBookmark bookBookmarkFromJson(std::string_view text) {
    // Measured on the raw text, before the parser builds anything from it.
    if (text::nestingOf(text) > SettingsFile::maxNesting) throw BookDecodingError("nested too deep");
    // The false turns the parser's exceptions off; bad text comes back as a discarded value, which
    // the next line turns into the one error type that callers handle.
    const nlohmann::json stored = nlohmann::json::parse(text, nullptr, false);
    if (stored.is_discarded()) throw BookDecodingError("not JSON");
    return bookBookmarkFromJson(stored);
}

std::ostream& operator<<(std::ostream& out, const BookBookmark& bookBookmark) {
    return FieldPrinter(out)("id", bookBookmark.id)("position", bookBookmark.position)("created", bookBookmark.created)(
               "snippet", bookBookmark.snippet)
        .done();
}

}  // namespace tolvex

// Mixes the same four fields that equality compares, so equal bookmarks hash alike. A field left
// out of equality must not be mixed in here.
std::size_t std::hash<tolvex::BookBookmark>::operator()(const tolvex::BookBookmark& bookmark) const noexcept {
    std::size_t seed = std::hash<std::string>{}(bookmark.id);
    seed = tolvex::bookHashMix(seed, std::hash<tolvex::BookPosition>{}(bookmark.position));
    seed = tolvex::bookHashMix(seed, std::hash<double>{}(bookmark.created.time_since_epoch().count()));
    return tolvex::bookHashMix(seed, std::hash<std::string>{}(bookmark.snippet));
}
