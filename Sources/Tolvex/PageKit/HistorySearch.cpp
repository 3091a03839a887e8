#include "PageKit/HistorySearch.hpp"

#include <algorithm>
#include <set>

#include "PageKit/HistoryFormat.hpp"
#include "PageKit/RecentItems.hpp"
#include "PageKit/SessionDates.hpp"
#include "State/AppState.hpp"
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

// `foldedQuery` folded as the title is, for the same locale.
bool titleHolds(const std::string& title, const std::string& foldedQuery, const std::string& locale) {
    return foldedQuery.empty() || text::caseFolded(title, locale).find(foldedQuery) != std::string::npos;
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

// The hit shares the entry, which may be long, and copies it only when opened.
HistoryHit entryHit(AppState& state, const std::shared_ptr<const HistoryEntry>& shared) {
    const HistoryEntry& entry = *shared;
    std::string detail = HistoryFormat::when(entry.date, state.t(), true, state.clock());
    if (entry.sourceLang && !entry.sourceLang->empty() && entry.targetLang)
        detail += " · " + upper(*entry.sourceLang) + " → " + upper(*entry.targetLang);
    std::string title = entry.title();
    std::string icon = searchIconOf(entry.kind);
    return {entry.id, icon, title, detail, [&state, shared, title, icon] {
                RecentItem{shared->id, title, icon, shared->date, *shared}.open(state);
            }};
}

}  // namespace

namespace HistorySearch {

namespace {

constexpr std::size_t mostOfAKind = 1000;

bool lets(const std::string& filter, std::string_view kind) { return filter == "all" || filter == kind; }

}  // namespace

Matches::Reading Matches::Reading::of(const AppState& state, std::string query) {
    return {std::move(query), state.localeTag(), state.historyDays(), state.history().loading()};
}

Matches::Matches(AppState& state, const std::vector<InterpreterSessionSummary>& sessions, const std::string& query)
    : Matches(state.history(), sessions, Reading::of(state, query)) {}

Matches::Matches(HistoryStore& history, const std::vector<InterpreterSessionSummary>& sessions,
                 const Reading& reading) {
    const std::string foldedQuery = text::caseFolded(reading.query, reading.locale);
    for (const InterpreterSessionSummary& summary : sessions) {
        if (sessions_.size() == mostOfAKind) break;
        if (titleHolds(summary.title, foldedQuery, reading.locale)) sessions_.push_back(summary);
    }
    const std::set<HistoryEntry::Kind> every(HistoryEntry::allCases.begin(), HistoryEntry::allCases.end());
    // Nothing yet while the history is first read elsewhere; the reader bumps the version when done.
    std::vector<HistoryEntry> entries =
        reading.historyLoading ? std::vector<HistoryEntry>{} : history.search(reading.query, every, reading.days);
    for (const HistoryEntry::Kind entryKind :
         {HistoryEntry::Kind::translation, HistoryEntry::Kind::dictation, HistoryEntry::Kind::correction}) {
        std::vector<std::shared_ptr<const HistoryEntry>> ofKind;
        for (HistoryEntry& entry : entries) {
            if (ofKind.size() == mostOfAKind) break;
            if (entry.kind == entryKind) ofKind.push_back(std::make_shared<const HistoryEntry>(std::move(entry)));
        }
        entries_.emplace_back(entryKind, std::move(ofKind));
    }
}

std::vector<Group> Matches::groups(AppState& state, const std::string& kind, int limit) const {
    const auto most = std::size_t(std::max(limit, 0));
    std::vector<Group> result;
    if (lets(kind, "interpreter") && !sessions_.empty()) {
        Group group{"interpreter", {}};
        for (std::size_t i = 0; i < std::min(most, sessions_.size()); ++i)
            group.hits.push_back(sessionHit(state, sessions_[i]));
        result.push_back(std::move(group));
    }
    for (const auto& [entryKind, entries] : entries_) {
        if (!lets(kind, rawValue(entryKind)) || entries.empty()) continue;
        Group group{std::string(rawValue(entryKind)), {}};
        for (std::size_t i = 0; i < std::min(most, entries.size()); ++i)
            group.hits.push_back(entryHit(state, entries[i]));
        result.push_back(std::move(group));
    }
    return result;
}

int Matches::count(const std::string& kind) const {
    std::size_t total = lets(kind, "interpreter") ? sessions_.size() : 0;
    for (const auto& [entryKind, entries] : entries_)
        if (lets(kind, rawValue(entryKind))) total += entries.size();
    return int(total);
}

}  // namespace HistorySearch

}  // namespace tolvex
