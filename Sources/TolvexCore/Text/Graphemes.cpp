#include "Text/Graphemes.hpp"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>
#include <stdexcept>

namespace tolvex::text {

std::vector<std::size_t> graphemeBoundaries(std::string_view utf8) {
    std::vector<std::size_t> boundaries;
    if (utf8.empty()) {
        boundaries.push_back(0);
        return boundaries;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    std::unique_ptr<UText, decltype(&utext_close)> owner(text, &utext_close);
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) throw std::runtime_error("ICU character break iterator unavailable");
    iterator->setText(text, status);
    for (int32_t at = iterator->first(); at != icu::BreakIterator::DONE; at = iterator->next())
        boundaries.push_back(static_cast<std::size_t>(at));
    return boundaries;
}

std::size_t graphemeCount(std::string_view utf8) { return graphemeBoundaries(utf8).size() - 1; }

std::string graphemePrefix(std::string_view utf8, std::size_t count) {
    auto boundaries = graphemeBoundaries(utf8);
    if (count + 1 >= boundaries.size()) return std::string(utf8);
    return std::string(utf8.substr(0, boundaries[count]));
}

}  // namespace tolvex::text
