/*
 * Decides by process id where a paste goes: an absent or non-positive front id keeps the earlier
 * one, and an empty front never equals a known target.
 */
#include "Desktop/PasteTarget.hpp"

namespace tolvex::PasteTarget {

std::int32_t noted(std::optional<std::int32_t> front, std::int32_t before) {
    return front && *front > 0 ? *front : before;
}

bool hidesThisApp(std::int32_t target, std::int32_t own) { return target != own; }

bool mayPaste(std::int32_t target, std::optional<std::int32_t> front) {
    if (target <= 0) return true;
    return front == target;
}

}  // namespace tolvex::PasteTarget
