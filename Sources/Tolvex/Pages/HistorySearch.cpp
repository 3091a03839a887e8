/*
 * Finds interpreter sessions and history entries for a query and turns them into groups of hits,
 * each with its texts and a callback that opens it. Sessions are matched here by title, while the
 * history store searches the entries itself. The callbacks hold a reference to the AppState, which
 * must outlive the hits, but own copies of the id or entry they open.
 */
#include "Pages/HistorySearch.hpp"

#include <algorithm>

#include "MainWindow/RecentItems.hpp"
#include "Pages/HistoryFormat.hpp"
#include "Pages/SessionDates.hpp"
#include "State/AppState.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex {

namespace {

std::string searchIconOf(HistoryEntry::Kind kind) {
    switch (kind) {
        case HistoryEntry::Kind::translation:
            return "translate";
        case HistoryEntry::Kind::correction:
            return "correct";
        case HistoryEntry::Kind::dictation:
            return "mic";
    }
    return {};
}

std::string upper(const std::string& code) { return text::uppercased(code); }

// Both sides are folded with the same locale, so case does not matter and letters follow that
// language's rules. An empty query matches any title.
bool titleHolds(const std::string& title, const std::string& query, const std::string& locale) {
    return query.empty() || text::caseFolded(title, locale).find(text::caseFolded(query, locale)) != std::string::npos;
}

HistoryHit sessionHit(AppState& state, const InterpreterSessionSummary& summary) {
    const Localizer& t = state.t();
    std::string detail;
    // A date that cannot be read is left out, and the detail then starts with the languages, such
    // as "EN → DE".
    if (const auto updated = SessionDates::read(summary.updatedAt))
        detail = HistoryFormat::when(*updated, t, true, state.clock()) + " · ";
    detail +=
        (summary.sourceLang == "auto" ? t("ws.auto") : upper(summary.sourceLang)) + " → " + upper(summary.targetLang);
    // The prefix marks the hit's id as a session's; the callback opens the session by its bare id,
    // which it sets before changing the page.
    return {"s-" + summary.id, "interp", summary.title.empty() ? t("ws.untitledSession") : summary.title, detail,
            [&state, id = summary.id] {
                state.workspace().setOpenSessionId(id);
                state.workspace().go(WorkspacePage::sessions);
            }};
}

HistoryHit entryHit(AppState& state, const HistoryEntry& entry) {
    std::string detail = HistoryFormat::when(entry.date, state.t(), true, state.clock());
    // The language pair needs both sides, so an entry with only a source language shows just its
    // time.
    if (entry.sourceLang && !entry.sourceLang->empty() && entry.targetLang)
        detail += " · " + upper(*entry.sourceLang) + " → " + upper(*entry.targetLang);
    const RecentItem item{entry.id, entry.title(), searchIconOf(entry.kind), entry.date, entry};
    return {entry.id, item.icon, item.title, detail, [&state, item] { item.open(state); }};
}

}  // namespace

namespace HistorySearch {

std::vector<Group> groups(AppState& state, const std::string& query, const std::string& kind, int limit) {
    // The limit holds for each group, not for the total: 5 with kind "all" can give 20 hits in
    // four groups. A negative limit counts as 0 and gives no groups.
    const std::size_t most = std::size_t(std::max(limit, 0));
    std::vector<Group> found;
    if (kind == "all" || kind == "interpreter") {
        Group sessions{"interpreter", {}};
        const std::string locale = state.localeTag();
        for (const InterpreterSessionSummary& summary : state.sessions().list()) {
            if (sessions.hits.size() == most) break;
            if (titleHolds(summary.title, query, locale)) sessions.hits.push_back(sessionHit(state, summary));
        }
        if (!sessions.hits.empty()) found.push_back(std::move(sessions));
    }
    const std::set<HistoryEntry::Kind> every(HistoryEntry::allCases.begin(), HistoryEntry::allCases.end());
    // One search serves all three kinds; the loop below splits its result and keeps its order
    // within each group.
    const std::vector<HistoryEntry> entries = state.history().search(query, every, state.historyDays());
    for (const HistoryEntry::Kind entryKind :
         {HistoryEntry::Kind::translation, HistoryEntry::Kind::dictation, HistoryEntry::Kind::correction}) {
        const std::string name(rawValue(entryKind));
        if (kind != "all" && kind != name) continue;
        Group group{name, {}};
        for (const HistoryEntry& entry : entries) {
            if (group.hits.size() == most) break;
            if (entry.kind == entryKind) group.hits.push_back(entryHit(state, entry));
        }
        if (!group.hits.empty()) found.push_back(std::move(group));
    }
    return found;
}

// Counts by building the hits, at most 1000 in each group: 1200 matching dictations count as 1000.
int count(AppState& state, const std::string& query, const std::string& kind) {
    int total = 0;
    for (const Group& group : groups(state, query, kind, 1000)) total += int(group.hits.size());
    return total;
}

}  // namespace HistorySearch

}  // namespace tolvex
