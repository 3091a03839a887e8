#pragma once

#include <string>

namespace tolvex {

// The kit's drop-down list of options. Stand-in: only the search field's placeholder, which the app sets in the
// interface language.
class APopupList {
public:
    static std::string searchPrompt();
    static void setSearchPrompt(std::string prompt);  // main thread
};

}  // namespace tolvex
