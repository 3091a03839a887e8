#include "Books/NarrationMarks.hpp"

#include "Text/CodePoints.hpp"

namespace tolvex::NarrationMarks {

namespace {

bool isFootnoteSeparator(char32_t c) { return c == '-' || c == U'–' || c == U'—' || c == ','; }

// Moves `at` past the code points that `accepts` takes; answers how many it passed.
template <typename Accepts>
std::size_t skipWhile(std::string_view text, std::size_t& at, Accepts accepts) {
    std::size_t passed = 0;
    while (at < text.size()) {
        const text::CodePoint point = text::codePointAt(text, at);
        if (!accepts(point.value)) break;
        at += point.length;
        ++passed;
    }
    return passed;
}

// Where the footnote mark that opens with the '[' at `at` ends, or npos. Every step either takes a code point for
// good or fails, and a failure stops before any '[', so the scans of a text add up to its length.
std::size_t footnoteEnd(std::string_view text, std::size_t at) {
    ++at;
    skipWhile(text, at, text::isWhitespace);
    if (skipWhile(text, at, text::isDigit) == 0) return std::string_view::npos;
    for (;;) {
        skipWhile(text, at, text::isWhitespace);
        if (at == text.size()) return std::string_view::npos;
        const text::CodePoint point = text::codePointAt(text, at);
        if (point.value == ']') return at + 1;
        if (!isFootnoteSeparator(point.value)) return std::string_view::npos;
        at += point.length;
        skipWhile(text, at, text::isWhitespace);
        if (skipWhile(text, at, text::isDigit) == 0) return std::string_view::npos;
    }
}

bool isNotWhitespace(char32_t c) { return !text::isWhitespace(c); }

// The end of the run that an opener starts at `at`, or npos.
std::size_t runEnd(std::string_view text, std::size_t at, std::initializer_list<std::string_view> openers) {
    for (const std::string_view opener : openers) {
        if (!text.substr(at).starts_with(opener)) continue;
        std::size_t end = at + opener.size();
        if (skipWhile(text, end, isNotWhitespace) > 0) return end;
    }
    return std::string_view::npos;
}

}  // namespace

std::string withoutFootnotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t open = text.find('['); open != std::string_view::npos; open = text.find('[', open + 1)) {
        const std::size_t end = footnoteEnd(text, open);
        if (end == std::string_view::npos) continue;
        out.append(text.substr(copied, open - copied)).push_back(' ');
        copied = end;
        open = end - 1;
    }
    out.append(text.substr(copied));
    return out;
}

std::string withoutRunsFrom(std::string_view text, std::initializer_list<std::string_view> openers) {
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = runEnd(text, at, openers);
        if (end == std::string_view::npos) {
            ++at;
            continue;
        }
        out.append(text.substr(copied, at - copied)).push_back(' ');
        copied = at = end;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace tolvex::NarrationMarks
