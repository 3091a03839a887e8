/*
 * A call to restyle the windows returns without touching anything.
 */
#include "Kit/SkinWindows.hpp"

namespace tolvex::SkinWindows {

void restyleAll() {}

}  // namespace tolvex::SkinWindows
