#include "Kit/ThemeHub.hpp"

namespace tolvex {

ThemeHub& ThemeHub::shared() {
    static ThemeHub hub;
    return hub;
}

}  // namespace tolvex
