#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Desktop/ClipboardBudget.hpp"

namespace tolvex {

class PasteSource;

// The clipboard as the text system borrows it: one item of data under MIME types, and a count that rises with each
// change of its content. Main thread only.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual std::int64_t changeCount() = 0;
    // The types of each item (none or one item).
    virtual std::vector<std::vector<std::string>> types() = 0;
    // An item's data under a type; none when it does not arrive.
    virtual std::optional<std::string> data(std::size_t item, const std::string& type) = 0;
    virtual void clear() = 0;
    // Writes the items; false when another client kept the clipboard.
    virtual bool write(const std::vector<ClipboardItem>& items) = 0;
    // Offers the source's text as plain text, produced only when a client asks, with `beside` in the same item;
    // false when another client kept the clipboard.
    virtual bool offer(std::shared_ptr<PasteSource> source, const ClipboardItem& beside) = 0;
    // The X client of the window in front, to tell the target's requests from those of others; none when unknown.
    virtual std::optional<std::uint32_t> frontClient() { return std::nullopt; }

    // The PRIMARY selection, which Shift+Insert pastes in xterm: its text, none when empty or unreadable.
    virtual std::optional<std::string> selectionText() = 0;
    // The X client that owns PRIMARY, to tell the front window's selection from another's; none when unknown.
    virtual std::optional<std::uint32_t> selectionOwner() { return std::nullopt; }
    // Offers the source's text there too, produced only when a client asks.
    virtual void offerSelection(std::shared_ptr<PasteSource> source) = 0;
    // Sets the text there; none empties it. Only while the selection is still ours when `onlyWhileOurs`.
    virtual void setSelection(const std::optional<std::string>& text, bool onlyWhileOurs) = 0;
};

}  // namespace tolvex
