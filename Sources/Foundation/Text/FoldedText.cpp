/*
 * Folds a text into a searchable copy and maps matches back to byte ranges of the original. fold()
 * fills the copy and its tables together, and find() relies on owner_ having one entry for each
 * byte of folded_.
 */
#include "Text/FoldedText.hpp"

#include <ostream>

#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex::text {

FoldedText::FoldedText(std::string_view text) {
    CharacterFolds folds;
    fold(text, folds);
}

FoldedText::FoldedText(std::string_view text, CharacterFolds& folds) { fold(text, folds); }

void FoldedText::fold(std::string_view text, CharacterFolds& folds) {
    bounds_ = graphemeBoundaries(text);
    folded_.reserve(text.size());
    owner_.reserve(text.size());
    // A lone ASCII character simply folds to its lower case.
    for (std::size_t i = 0; i + 1 < bounds_.size(); ++i) {
        const std::string_view character = text.substr(bounds_[i], bounds_[i + 1] - bounds_[i]);
        const char c = character[0];
        if (character.size() == 1 && static_cast<unsigned char>(c) < 0x80) {
            folded_ += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            owner_.push_back(i);
            continue;
        }
        const std::string& form = folds.of(character);
        folded_ += form;
        owner_.insert(owner_.end(), form.size(), i);
    }
}

std::optional<FoldedText::Range> FoldedText::find(std::string_view foldedNeedle, std::size_t& from) const {
    if (foldedNeedle.empty()) return std::nullopt;
    const std::size_t at = folded_.find(foldedNeedle, from);
    if (at == std::string::npos) return std::nullopt;
    from = at + foldedNeedle.size();
    // "aß" folds to "ass" with owners 0, 1, 1 and bounds 0, 1, 3. Searching "ss" matches at 1,
    // sets `from` to 3 and gives bytes 1 to 3.
    return Range{bounds_[owner_[at]], bounds_[owner_[from - 1] + 1]};
}

std::ostream& operator<<(std::ostream& out, const FoldedText::Range& range) {
    return FieldPrinter(out)("begin", range.begin)("end", range.end).done();
}

}  // namespace tolvex::text
