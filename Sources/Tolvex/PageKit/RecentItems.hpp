#pragma once

#include <string>
#include <variant>
#include <vector>

#include "Storage/HistoryStore.hpp"
#include "Storage/Sessions.hpp"

namespace tolvex {

class RecordsState;
class SettingsState;
class WorkspaceRoute;

// One piece of recent work: a history entry, or a saved interpreter session ("session-" and its id).
struct RecentItem {
    struct Session {
        std::string id;
        bool operator==(const Session&) const = default;
    };
    using Target = std::variant<HistoryEntry, Session>;

    std::string id;
    std::string title;
    std::string icon;
    Clock::Date date;
    Target target;

    // Opens the item in the main window: an entry on the page of its kind, handed over through the route; a session
    // on the sessions page.
    void open(WorkspaceRoute& route) const;

    bool operator==(const RecentItem&) const = default;
};

namespace RecentItems {

// At most `limit` of the newest history entries (within the retention days) and saved sessions, newest first; of
// one date, entries before sessions. Each store is cut to `limit` first; a session whose dates do not read is left
// out.
std::vector<RecentItem> of(const SettingsState& settings, const RecordsState& records, std::size_t limit);
// The same over sessions already read (newest created first), for callers that read the session store off the main
// thread.
std::vector<RecentItem> of(const SettingsState& settings, const RecordsState& records,
                           const std::vector<InterpreterSessionSummary>& sessions, std::size_t limit);

}  // namespace RecentItems

}  // namespace tolvex
