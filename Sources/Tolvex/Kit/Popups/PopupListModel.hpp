#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Kit/Popups/AMenuEntry.hpp"

namespace tolvex {

// What the popup list shows and which row it highlights, without widgets: the query filters the items by title,
// the arrows move the highlight over the enabled items shown, and Return picks. Main thread.
class PopupListModel {
public:
    // More items than this (disabled ones too) get a search field.
    static constexpr int searchThreshold = 12;

    // `locale` gives the rules of letter case for the filter ("tr", "en_US"); empty is the root's.
    PopupListModel(std::vector<AMenuEntry> entries, std::string locale);

    const std::vector<AMenuEntry>& entries() const { return entries_; }
    bool searchable() const;
    // The rows on view: all with a blank query, else the items whose title contains the query in any letter case.
    std::vector<const AMenuEntry*> shown() const;
    // The enabled items of `shown`, in order: what keys and Return can reach.
    std::vector<const AMenuEntry*> choosable() const;

    const std::string& query() const { return query_; }
    // A new query highlights its first choosable row, or none.
    void setQuery(std::string query);

    std::optional<int> highlighted() const { return highlighted_; }
    // The first checked row of all entries, whatever its kind or state.
    std::optional<int> firstChecked() const;
    // The pointer over a row: an enabled item takes the highlight, others change nothing.
    void hover(int id);
    // Moves the highlight over the choosable rows, stopping at either end; no highlight starts before the first
    // (down) or after the last (up).
    void move(int step);
    // The entry Return picks: the highlighted choosable row, else with a query typed the first choosable row, else
    // none.
    const AMenuEntry* pickHighlighted() const;

private:
    bool matches(const AMenuEntry& entry, const std::string& foldedQuery) const;
    std::optional<int> firstChoosable() const;

    std::vector<AMenuEntry> entries_;
    std::string locale_;
    std::string query_;
    std::optional<int> highlighted_;
};

}  // namespace tolvex
