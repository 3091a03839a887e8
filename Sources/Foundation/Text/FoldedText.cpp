#include "Text/FoldedText.hpp"

#include "Text/CaseMapping.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex::text {

FoldedText::FoldedText(std::string_view text) : bounds_(graphemeBoundaries(text)) {
    for (std::size_t i = 0; i + 1 < bounds_.size(); ++i) {
        const std::string piece = folded(text.substr(bounds_[i], bounds_[i + 1] - bounds_[i]));
        folded_ += piece;
        owner_.insert(owner_.end(), piece.size(), i);
    }
}

std::optional<FoldedText::Range> FoldedText::find(std::string_view foldedNeedle, std::size_t& from) const {
    if (foldedNeedle.empty()) return std::nullopt;
    const std::size_t at = folded_.find(foldedNeedle, from);
    if (at == std::string::npos) return std::nullopt;
    from = at + foldedNeedle.size();
    return Range{bounds_[owner_[at]], bounds_[owner_[from - 1] + 1]};
}

}  // namespace tolvex::text
