/*
 * Keeps a clipboard and a primary selection in memory, each holding either plain stored content or
 * a source asked at read time. Setting one form drops the other, so a read never meets stale text.
 * Only clipboard changes raise the count; the selection tracks ownership instead.
 */
#include "OtherApps/MemoryClipboard.hpp"

#include "OtherApps/PasteSource.hpp"

namespace tolvex {

namespace {

constexpr const char* offeredType = "text/plain";

}  // namespace

std::vector<std::vector<std::string>> MemoryClipboard::types() {
    std::vector<std::vector<std::string>> types;
    for (const ClipboardItem& item : items_) {
        auto& names = types.emplace_back();
        for (const ClipboardEntry& entry : item) names.push_back(entry.type);
    }
    // An offer is one item: the offered text first, then what lies beside it.
    if (source_) types.front().insert(types.front().begin(), offeredType);
    return types;
}

std::optional<std::string> MemoryClipboard::data(std::size_t item, const std::string& type) {
    // The source answers before any plain text entry beside it, and each such read is recorded as
    // a request from an unknown client.
    if (source_ && item == 0 && type == offeredType) return source_->provide(std::nullopt);
    if (item >= items_.size()) return std::nullopt;
    for (const ClipboardEntry& entry : items_[item]) {
        if (entry.type == type) return entry.data;
    }
    return std::nullopt;
}

void MemoryClipboard::clear() {
    items_.clear();
    source_.reset();
    ++count_;
}

bool MemoryClipboard::write(const std::vector<ClipboardItem>& items) {
    items_ = items;
    source_.reset();
    ++count_;
    return true;
}

bool MemoryClipboard::offer(std::shared_ptr<PasteSource> source, const ClipboardItem& beside) {
    // Exactly one item even when `beside` is empty, which `types` relies on when it puts the
    // offered type into the front item: an HTML entry beside gives text/plain, then text/html.
    items_ = {beside};
    source_ = std::move(source);
    ++count_;
    return true;
}

std::optional<std::string> MemoryClipboard::selectionText() {
    if (selectionSource_) return selectionSource_->provide(std::nullopt);
    return selection_;
}

void MemoryClipboard::offerSelection(std::shared_ptr<PasteSource> source) {
    selectionSource_ = std::move(source);
    selection_.reset();
    selectionOurs_ = true;
}

void MemoryClipboard::setSelection(const std::optional<std::string>& text, bool onlyWhileOurs) {
    // Once `selectElsewhere` has run, a guarded call leaves the other program's text alone.
    if (onlyWhileOurs && !selectionOurs_) return;
    selectionSource_.reset();
    selection_ = text;
    selectionOurs_ = true;
}

void MemoryClipboard::selectElsewhere(std::optional<std::string> text) {
    selectionSource_.reset();
    selection_ = std::move(text);
    selectionOurs_ = false;
}

}  // namespace tolvex
