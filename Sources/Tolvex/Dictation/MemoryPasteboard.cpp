/*
 * Keeps clipboard items in memory, with one shared instance built on first use. Clearing and
 * writing both raise count_, even when the content ends up the same.
 */
#include "Dictation/MemoryPasteboard.hpp"

namespace tolvex {

Pasteboard& MacTextSystem::memoryPasteboard() {
    static MemoryPasteboard pasteboard;
    return pasteboard;
}

std::vector<std::vector<std::string>> MemoryPasteboard::types() {
    std::vector<std::vector<std::string>> types;
    for (const ClipboardItem& item : items_) {
        auto& names = types.emplace_back();
        for (const ClipboardEntry& entry : item) names.push_back(entry.type);
    }
    return types;
}

std::optional<std::string> MemoryPasteboard::data(std::size_t item, const std::string& type) {
    // An index past the last item gives no value; if a type occurs twice in an item, the first
    // entry wins.
    if (item >= items_.size()) return std::nullopt;
    for (const ClipboardEntry& entry : items_[item]) {
        if (entry.type == type) return entry.data;
    }
    return std::nullopt;
}

void MemoryPasteboard::clear() {
    items_.clear();
    ++count_;
}

void MemoryPasteboard::write(const std::vector<ClipboardItem>& items) {
    items_ = items;
    ++count_;
}

}  // namespace tolvex
