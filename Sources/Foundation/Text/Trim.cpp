/*
 * Trims, tests, splits and joins UTF-8 text. The White_Space trims and the blank test rest on two
 * scans, one from each end, that step by whole code points, so a multi-byte space is never cut in
 * half. The functions that return a view point into the caller's bytes, which must outlive the
 * result.
 */
#include "Text/Trim.hpp"

#include <unicode/uchar.h>

#include "Text/CodePoints.hpp"

namespace tolvex::text {

namespace {

// Gives text.size() when nothing but white space is found, which is what isBlank compares with.
std::size_t contentStart(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        CodePoint point = codePointAt(text, at);
        if (!isWhitespace(point.value)) break;
        at += point.length;
    }
    return at;
}

std::size_t contentEnd(std::string_view text) {
    std::size_t at = text.size();
    while (at > 0) {
        CodePoint point = codePointBefore(text, at);
        if (!isWhitespace(point.value)) break;
        at = point.offset;
    }
    return at;
}

}  // namespace

std::string trimmed(std::string_view text) {
    std::size_t start = contentStart(text);
    // The end is sought only in what follows start, so it comes back as a length from there: two
    // spaces, "a" and a space give start 2 and length 1. A blank text leaves an empty rest and
    // length 0.
    return std::string(text.substr(start, contentEnd(text.substr(start))));
}

std::string trimmedStart(std::string_view text) { return std::string(text.substr(contentStart(text))); }

std::string trimmedEnd(std::string_view text) { return std::string(text.substr(0, contentEnd(text))); }

bool isBlank(std::string_view text) { return contentStart(text) == text.size(); }

std::vector<std::string> whitespaceWords(std::string_view text) {
    std::vector<std::string> result;
    std::string word;
    forEachCodePoint(text, [&](const CodePoint& point) {
        if (isWhitespace(point.value)) {
            if (!word.empty()) result.push_back(std::move(word));
            // A moved-from string has unspecified content, so it is emptied before the next word
            // is gathered.
            word.clear();
        } else {
            word.append(text.substr(point.offset, point.length));
        }
    });
    // The last word has no white space after it to push it.
    if (!word.empty()) result.push_back(std::move(word));
    return result;
}

std::string_view trimmedSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // Some other character exists here, so the backward search finds one too; for " \ta " both
    // positions are 2 and the length is 1.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string_view trimmedBy(std::string_view text, const std::function<bool(char32_t)>& trim) {
    std::size_t start = 0;
    while (start < text.size()) {
        const auto point = codePointAt(text, start);
        if (!trim(point.value)) break;
        start += point.length;
    }
    std::size_t end = text.size();
    // Stopping at start keeps the length below from wrapping when everything was trimmed.
    while (end > start) {
        const auto point = codePointBefore(text, end);
        if (!trim(point.value)) break;
        end = point.offset;
    }
    return text.substr(start, end - start);
}

std::string_view trimmedHorizontalSpace(std::string_view text) {
    return trimmedBy(text, [](char32_t c) { return c == U'\t' || u_charType(UChar32(c)) == U_SPACE_SEPARATOR; });
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string result;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) result += separator;
        result += parts[i];
    }
    return result;
}

}  // namespace tolvex::text
