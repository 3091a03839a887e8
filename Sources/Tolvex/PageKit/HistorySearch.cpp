#include "PageKit/HistorySearch.hpp"

#include <algorithm>

#include "PageKit/HistoryFormat.hpp"
#include "PageKit/RecentItems.hpp"
#include "PageKit/SessionDates.hpp"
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

bool titleHolds(const std::string& title, const std::string& query, const std::string& locale) {
    return query.empty() || text::caseFolded(title, locale).find(text::caseFolded(query, locale)) != std::string::npos;
}

HistoryHit sessionHit(AppState& state, const InterpreterSessionSummary& summary) {
    const Localizer& t = state.t();
    std::string detail;
    if (const auto updated = SessionDates::read(summary.updatedAt))
        detail = HistoryFormat::when(*updated, t, true, state.clock()) + " · ";
    detail +=
        (summary.sourceLang == "auto" ? t("ws.auto") : upper(summary.sourceLang)) + " → " + upper(summary.targetLang);
    return {"s-" + summary.id, "interp", summary.title.empty() ? t("ws.untitledSession") : summary.title, detail,
            [&state, id = summary.id] {
                state.workspace().setOpenSessionId(id);
                state.workspace().go(WorkspacePage::sessions);
            }};
}

HistoryHit entryHit(AppState& state, const HistoryEntry& entry) {
    std::string detail = HistoryFormat::when(entry.date, state.t(), true, state.clock());
    if (entry.sourceLang && !entry.sourceLang->empty() && entry.targetLang)
        detail += " · " + upper(*entry.sourceLang) + " → " + upper(*entry.targetLang);
    const RecentItem item{entry.id, entry.title(), searchIconOf(entry.kind), entry.date, entry};
    return {entry.id, item.icon, item.title, detail, [&state, item] { item.open(state); }};
}

}  // namespace

namespace HistorySearch {

namespace {

// What the search matched, at most `limit` of each kind, before any hit is made: the counts need no labels.
struct Matched {
    std::vector<InterpreterSessionSummary> sessions;
    std::vector<std::pair<HistoryEntry::Kind, std::vector<HistoryEntry>>> entries;  // in the groups' order
};

Matched matched(AppState& state, const std::string& query, const std::string& kind, std::size_t limit) {
    Matched found;
    if (kind == "all" || kind == "interpreter") {
        const std::string locale = state.localeTag();
        for (InterpreterSessionSummary& summary : state.sessions().list()) {
            if (found.sessions.size() == limit) break;
            if (titleHolds(summary.title, query, locale)) found.sessions.push_back(std::move(summary));
        }
    }
    const std::set<HistoryEntry::Kind> every(HistoryEntry::allCases.begin(), HistoryEntry::allCases.end());
    // Nothing yet while the history is first read elsewhere; the reader bumps the version when done.
    const std::vector<HistoryEntry> entries = state.history().loading()
                                                  ? std::vector<HistoryEntry>{}
                                                  : state.history().search(query, every, state.historyDays());
    for (const HistoryEntry::Kind entryKind :
         {HistoryEntry::Kind::translation, HistoryEntry::Kind::dictation, HistoryEntry::Kind::correction}) {
        if (kind != "all" && kind != rawValue(entryKind)) continue;
        std::vector<HistoryEntry> ofKind;
        for (const HistoryEntry& entry : entries) {
            if (ofKind.size() == limit) break;
            if (entry.kind == entryKind) ofKind.push_back(entry);
        }
        found.entries.emplace_back(entryKind, std::move(ofKind));
    }
    return found;
}

}  // namespace

std::vector<Group> groups(AppState& state, const std::string& query, const std::string& kind, int limit) {
    const Matched found = matched(state, query, kind, std::size_t(std::max(limit, 0)));
    std::vector<Group> result;
    if (!found.sessions.empty()) {
        Group sessions{"interpreter", {}};
        for (const auto& summary : found.sessions) sessions.hits.push_back(sessionHit(state, summary));
        result.push_back(std::move(sessions));
    }
    for (const auto& [entryKind, entries] : found.entries) {
        if (entries.empty()) continue;
        Group group{std::string(rawValue(entryKind)), {}};
        for (const HistoryEntry& entry : entries) group.hits.push_back(entryHit(state, entry));
        result.push_back(std::move(group));
    }
    return result;
}

int count(AppState& state, const std::string& query, const std::string& kind) {
    const Matched found = matched(state, query, kind, 1000);
    std::size_t total = found.sessions.size();
    for (const auto& [entryKind, entries] : found.entries) total += entries.size();
    return int(total);
}

}  // namespace HistorySearch

}  // namespace tolvex
