/*
 * Follows the element tree with two counters, one for elements being read and one for the branch
 * being skipped; while the second is above zero nothing else changes.
 */
#include "Books/Formats/DOCXAlternateContent.hpp"

namespace tolvex::BookParsers {

bool DOCXAlternateContent::started(std::string_view local) {
    if (passedDepth_ > 0) {
        ++passedDepth_;
        return true;
    }
    // Equal depths mean a direct child: with the alternate content at depth 3, its branches start
    // while depth_ is 3.
    const bool branch = (local == "choice" || local == "fallback") && !open_.empty() && open_.back().depth == depth_;
    if (branch && open_.back().branchRead) {
        passedDepth_ = 1;
        return true;
    }
    if (branch) open_.back().branchRead = true;
    ++depth_;
    if (local == "alternatecontent") open_.push_back({depth_, false});
    return false;
}

bool DOCXAlternateContent::ended(std::string_view local) {
    if (passedDepth_ > 0) {
        --passedDepth_;
        return true;
    }
    if (local == "alternatecontent" && !open_.empty() && open_.back().depth == depth_) open_.pop_back();
    if (depth_ > 0) --depth_;
    return false;
}

}  // namespace tolvex::BookParsers
