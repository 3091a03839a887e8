#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tolvex {

class AppState;

// One thing the search found: a saved session or a history entry, and how to open it.
struct HistoryHit {
    std::string id;  // "s-" and the session id, or the entry's id
    std::string icon;
    std::string title;
    std::string detail;  // the date label and the languages
    std::function<void()> open;
};

// The search behind the history palette, over the saved sessions and the kept history entries. Nothing is kept
// between calls: every call reads both stores again. Main thread only.
namespace HistorySearch {

struct Group {
    std::string kind;  // "interpreter", "translation", "dictation" or "correction"
    std::vector<HistoryHit> hits;
};

// The kind filters, in the order the palette offers them.
inline const std::vector<std::string> filters{"all", "interpreter", "translation", "dictation", "correction"};

// At most `limit` hits of each kind the filter lets through, in the fixed order of kinds, newest first; kinds without
// hits are left out. Sessions match on their title holding the whole query, letter case aside (accents count);
// entries on every word of the query in their texts, case and accents aside.
std::vector<Group> groups(AppState& state, const std::string& query, const std::string& kind, int limit);

// The number of hits of `groups` with at most 1000 of each kind.
int count(AppState& state, const std::string& query, const std::string& kind);

}  // namespace HistorySearch

}  // namespace tolvex
