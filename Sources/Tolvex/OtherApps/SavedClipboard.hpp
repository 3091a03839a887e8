#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Desktop/ClipboardBudget.hpp"
#include "OtherApps/Clipboard.hpp"

namespace tolvex {

// The user's clipboard, saved before we use it.
struct SavedClipboard {
    std::vector<ClipboardItem> items;
    std::vector<std::string> types;
    bool restorable = false;

    // A snapshot of the clipboard, within the clipboard budget. Main thread.
    static SavedClipboard of(Clipboard& clipboard);
    // Whether the clipboard's first item, of these types, holds a secret, read no further than its markers. Main
    // thread.
    static bool concealedIn(Clipboard& clipboard, const std::vector<std::vector<std::string>>& itemTypes);
    // Whether data of the type is plain text.
    static bool isText(const std::string& type);
    // Its plain text; none when concealed or not UTF-8.
    std::optional<std::string> text() const;
    // Writes it back while the clipboard's change count is still `ours`; concealed content is cleared instead.
    void putBack(Clipboard& clipboard, std::int64_t ours) const;
    bool concealed() const;
};

}  // namespace tolvex
