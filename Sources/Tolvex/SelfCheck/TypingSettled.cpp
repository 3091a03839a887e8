/*
 * Counts unchanged polls in a row; any change restarts the count at 0.
 */
#include "SelfCheck/TypingSettled.hpp"

namespace tolvex {

bool TypingSettled::operator()(const std::string& now) {
    quiet_ = now == last_ ? quiet_ + 1 : 0;
    last_ = now;
    return now != before_ && quiet_ >= quietPolls_;
}

}  // namespace tolvex
