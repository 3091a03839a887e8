/*
 * Filters a fixed list of entries by a query and tracks the highlighted row by its id. Rows are
 * not cached: shown() rebuilds them from the entries and the query, choosable() narrows that
 * result, and moving and picking work on what choosable() returns. The pointers handed out point
 * into entries_, so they are valid no longer than this model's own list.
 */
#include "Kit/Popups/PopupListModel.hpp"

#include <algorithm>

#include "Text/CaseMapping.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

bool isChoosable(const AMenuEntry& entry) { return entry.kind == AMenuEntry::Kind::item && entry.enabled; }

}  // namespace

PopupListModel::PopupListModel(std::vector<AMenuEntry> entries, std::string locale)
    : entries_(std::move(entries)), locale_(std::move(locale)) {
    // A checked row wins even when it is disabled. The highlight then matches no choosable row,
    // and move() starts from outside the list.
    highlighted_ = firstChecked();
    if (!highlighted_) highlighted_ = firstChoosable();
}

bool PopupListModel::searchable() const {
    const auto items = std::count_if(entries_.begin(), entries_.end(),
                                     [](const AMenuEntry& entry) { return entry.kind == AMenuEntry::Kind::item; });
    return items > searchThreshold;
}

bool PopupListModel::matches(const AMenuEntry& entry, const std::string& foldedQuery) const {
    return entry.kind == AMenuEntry::Kind::item &&
           text::caseFolded(entry.title, locale_).find(foldedQuery) != std::string::npos;
}

std::vector<const AMenuEntry*> PopupListModel::shown() const {
    const auto trimmed = text::trimmedSpacesAndTabs(query_);
    const auto foldedQuery = trimmed.empty() ? std::string() : text::caseFolded(trimmed, locale_);
    std::vector<const AMenuEntry*> rows;
    for (const auto& entry : entries_) {
        if (trimmed.empty() || matches(entry, foldedQuery)) rows.push_back(&entry);
    }
    return rows;
}

std::vector<const AMenuEntry*> PopupListModel::choosable() const {
    auto rows = shown();
    std::erase_if(rows, [](const AMenuEntry* entry) { return !isChoosable(*entry); });
    return rows;
}

void PopupListModel::setQuery(std::string query) {
    query_ = std::move(query);
    highlighted_ = firstChoosable();
}

std::optional<int> PopupListModel::firstChecked() const {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [](const AMenuEntry& e) { return e.checked; });
    if (found == entries_.end()) return std::nullopt;
    return found->id;
}

std::optional<int> PopupListModel::firstChoosable() const {
    const auto rows = choosable();
    if (rows.empty()) return std::nullopt;
    return rows.front()->id;
}

void PopupListModel::hover(int id) {
    for (const auto& entry : entries_) {
        if (entry.id == id && isChoosable(entry)) highlighted_ = id;
    }
}

void PopupListModel::move(int step) {
    const auto rows = choosable();
    if (rows.empty()) return;
    const auto count = static_cast<int>(rows.size());
    const auto at =
        std::find_if(rows.begin(), rows.end(), [&](const AMenuEntry* entry) { return entry->id == highlighted_; });
    // The out-of-range starts make the first step land on an end: with three rows and no
    // highlight, +1 gives -1 + 1 = 0, the first row, and -1 gives 3 - 1 = 2, the last.
    const int start = at != rows.end() ? static_cast<int>(at - rows.begin()) : (step > 0 ? -1 : count);
    highlighted_ = rows[std::max(std::min(start + step, count - 1), 0)]->id;
}

const AMenuEntry* PopupListModel::pickHighlighted() const {
    const auto rows = choosable();
    for (const auto* entry : rows) {
        if (entry->id == highlighted_) return entry;
    }
    // Reached when the highlight is not among the choosable rows, for example after hover() named
    // an enabled item that the query filters out.
    if (!query_.empty() && !rows.empty()) return rows.front();
    return nullptr;
}

}  // namespace tolvex
