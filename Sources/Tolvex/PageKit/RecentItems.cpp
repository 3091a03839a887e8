/*
 * Merges history entries and interpreter sessions into one list by date, and opens an item by
 * leaving its target in the route and then switching page. The session store is read here only by
 * the shorter overload, which passes its list to the other.
 */
#include "PageKit/RecentItems.hpp"

#include <algorithm>

#include "State/RecordsState.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Text/InternetDate.hpp"

namespace tolvex {

namespace {

std::string iconOf(HistoryEntry::Kind kind) {
    switch (kind) {
        case HistoryEntry::Kind::translation:
            return "translateSmall";
        case HistoryEntry::Kind::correction:
            return "pencil";
        case HistoryEntry::Kind::dictation:
            return "micSmall";
    }
    return {};
}

WorkspacePage pageOf(HistoryEntry::Kind kind) {
    switch (kind) {
        case HistoryEntry::Kind::translation:
            return WorkspacePage::translate;
        case HistoryEntry::Kind::correction:
            return WorkspacePage::correct;
        case HistoryEntry::Kind::dictation:
            return WorkspacePage::dictation;
    }
    return WorkspacePage::translate;
}

// Tries the update time first, without and then with fractional seconds, then the creation time
// the same way; the first that parses wins.
std::optional<Clock::Date> sessionDate(const InterpreterSessionSummary& summary) {
    for (const std::string& text : {summary.updatedAt, summary.createdAt})
        for (const bool fractional : {false, true})
            if (auto date = InternetDate::parse(text, fractional)) return date;
    return std::nullopt;
}

}  // namespace

void RecentItem::open(WorkspaceRoute& route) const {
    if (const auto* session = std::get_if<Session>(&target)) {
        // The target is set before go(), so the page finds it in the route when it is shown.
        route.setOpenSessionId(session->id);
        route.go(WorkspacePage::sessions);
        return;
    }
    // Target has two alternatives, so what is not a session here is an entry.
    const auto& entry = std::get<HistoryEntry>(target);
    route.setOpenEntry(entry);
    route.go(pageOf(entry.kind));
}

namespace RecentItems {

std::vector<RecentItem> of(const SettingsState& settings, const RecordsState& records, std::size_t limit) {
    return of(settings, records, records.sessions().list(), limit);
}

std::vector<RecentItem> of(const SettingsState& settings, const RecordsState& records,
                           const std::vector<InterpreterSessionSummary>& sessions, std::size_t limit) {
    std::vector<RecentItem> items;
    // While the history is first read elsewhere it shows nothing yet: the reader bumps the version when done.
    const std::vector<HistoryEntry> entries =
        records.history().loading() ? std::vector<HistoryEntry>{} : records.history().entries(settings.historyDays());
    // Taking `limit` from each store is enough to fill the list from either one alone: with a
    // limit of 5, up to 10 items are sorted and 5 kept.
    for (std::size_t i = 0; i < std::min(limit, entries.size()); ++i) {
        const HistoryEntry& entry = entries[i];
        items.push_back({entry.id, entry.title(), iconOf(entry.kind), entry.date, entry});
    }
    for (std::size_t i = 0; i < std::min(limit, sessions.size()); ++i) {
        const InterpreterSessionSummary& summary = sessions[i];
        // A session skipped here still used up its place: of 3 sessions taken, one without a
        // readable date leaves 2.
        if (const auto date = sessionDate(summary))
            items.push_back({"session-" + summary.id, summary.title, "interp", *date, RecentItem::Session{summary.id}});
    }
    // The sort must be stable: entries were pushed first, and that order is what puts them ahead
    // of sessions of the same date.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
    if (items.size() > limit) items.resize(limit);
    return items;
}

}  // namespace RecentItems

}  // namespace tolvex
