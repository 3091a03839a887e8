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

using OpenText = std::unique_ptr<UText, decltype(&utext_close)>;

// Sets the iterator on `utf8`; the text it reads stays open while the answer lives.
OpenText setText(icu::BreakIterator& iterator, std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    OpenText text(utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status), &utext_close);
    iterator.setText(text.get(), status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU character break iterator unavailable");
    return text;
}

}  // namespace

std::vector<std::size_t> graphemeBoundaries(std::string_view utf8) {
    std::vector<std::size_t> boundaries;
    if (utf8.empty()) {
        boundaries.push_back(0);
        return boundaries;
    }
    icu::BreakIterator& iterator = characterIterator();
    const OpenText text = setText(iterator, utf8);
    for (int32_t at = iterator.first(); at != icu::BreakIterator::DONE; at = iterator.next())
        boundaries.push_back(static_cast<std::size_t>(at));
    return boundaries;
}

std::size_t graphemeCount(std::string_view utf8) { return graphemeBoundaries(utf8).size() - 1; }

std::string graphemePrefix(std::string_view utf8, std::size_t count) {
    return std::string(utf8.substr(0, graphemeByteOffset(utf8, count)));
}

// The iterator goes only as far as the index, so the start of a long text costs what the start costs.
std::size_t graphemeByteOffset(std::string_view utf8, std::size_t index) {
    if (utf8.empty()) return 0;
    icu::BreakIterator& iterator = characterIterator();
    const OpenText text = setText(iterator, utf8);
    int32_t at = iterator.first();
    for (std::size_t passed = 0; passed < index && at != icu::BreakIterator::DONE; ++passed) at = iterator.next();
    return at == icu::BreakIterator::DONE ? utf8.size() : static_cast<std::size_t>(at);
}

std::size_t graphemeIndexAtByte(std::string_view utf8, std::size_t byteOffset) {
    auto boundaries = graphemeBoundaries(utf8);
    auto after = std::upper_bound(boundaries.begin(), boundaries.end(), byteOffset);
    return static_cast<std::size_t>(after - boundaries.begin()) - 1;
}

}  // namespace tolvex::text
