/*
 * Repeats a search only once the scan has passed the last match; a search that found nothing is
 * final.
 */
#include "Books/Markup/ForwardFinder.hpp"

namespace tolvex::BookParsers {

std::size_t ForwardFinder::at(std::size_t from) {
    if (found_ == std::string_view::npos || found_ < from) {
        if (found_ == std::string_view::npos && searched_) return found_;
        found_ = text_.find(wanted_, from);
        searched_ = true;
    }
    return found_;
}

}  // namespace tolvex::BookParsers
