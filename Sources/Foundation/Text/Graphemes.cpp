#include "Text/Graphemes.hpp"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace tolvex::text {

namespace {

// Making an iterator reads and converts ICU's rules, which costs far more than breaking a short text, so each
// thread keeps one and gives it each text in turn (nothing here calls out while it holds a text).
icu::BreakIterator& characterIterator() {
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !made) throw std::runtime_error("ICU character break iterator unavailable");
        return made;
    }();
    return *iterator;
}

// Hands each character boundary of the text, from its start, to `visit` until it answers false; the text past the
// last boundary asked for is never read. `visit` must not break text itself: the thread's iterator holds this one.
template <class Visit>
void forEachBoundary(std::string_view utf8, Visit&& visit) {
    if (utf8.empty()) {
        visit(std::size_t{0});
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    std::unique_ptr<UText, decltype(&utext_close)> owner(text, &utext_close);
    icu::BreakIterator& iterator = characterIterator();
    iterator.setText(text, status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU character break iterator unavailable");
    for (int32_t at = iterator.first(); at != icu::BreakIterator::DONE; at = iterator.next())
        if (!visit(static_cast<std::size_t>(at))) return;
}

}  // namespace

std::vector<std::size_t> graphemeBoundaries(std::string_view utf8) {
    std::vector<std::size_t> boundaries;
    forEachBoundary(utf8, [&](std::size_t at) {
        boundaries.push_back(at);
        return true;
    });
    return boundaries;
}

std::size_t graphemeCount(std::string_view utf8) {
    std::size_t boundaries = 0;
    forEachBoundary(utf8, [&](std::size_t) {
        ++boundaries;
        return true;
    });
    return boundaries - 1;
}

std::string graphemePrefix(std::string_view utf8, std::size_t count) {
    return std::string(utf8.substr(0, graphemeByteOffset(utf8, count)));
}

// Reads only as far as the character asked for, so a short prefix of a long text costs what the prefix does.
std::size_t graphemeByteOffset(std::string_view utf8, std::size_t index) {
    std::size_t offset = utf8.size();
    std::size_t seen = 0;
    forEachBoundary(utf8, [&](std::size_t at) {
        if (seen++ < index) return true;
        offset = at;
        return false;
    });
    return offset;
}

std::size_t graphemeIndexAtByte(std::string_view utf8, std::size_t byteOffset) {
    auto boundaries = graphemeBoundaries(utf8);
    auto after = std::upper_bound(boundaries.begin(), boundaries.end(), byteOffset);
    return static_cast<std::size_t>(after - boundaries.begin()) - 1;
}

}  // namespace tolvex::text
