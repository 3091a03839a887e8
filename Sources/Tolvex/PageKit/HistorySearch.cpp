/*
 * Searches sessions and history entries once, and keeps per kind a full count and the first few
 * hits. The constructor does all the matching and text making, so it can run on a worker with a
 * Reading taken beforehand on the main thread. Afterwards groups, count and titles only read
 * kinds_, so changing the filter needs no new search. The hits stay without an action until groups
 * binds them to a workspace.
 */
#include "PageKit/HistorySearch.hpp"

#include <algorithm>
#include <set>

#include "Kit/Base/KitContext.hpp"
#include "PageKit/HistoryFormat.hpp"
#include "PageKit/RecentItems.hpp"
#include "PageKit/SessionDates.hpp"
#include "State/RecordsState.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"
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
    // The query must appear as one unbroken run; an empty one lets every title through.
    return foldedQuery.empty() || text::caseFolded(title, locale).find(foldedQuery) != std::string::npos;
}

HistoryHit sessionHit(const InterpreterSessionSummary& summary, const Localizer& t, const Clock& clock) {
    std::string detail;
    // A date that cannot be read drops only its label: the detail is then just the languages, as
    // in "DE → EN".
    if (const auto updated = SessionDates::read(summary.updatedAt))
        detail = HistoryFormat::when(*updated, t, true, clock) + " · ";
    detail +=
        (summary.sourceLang == "auto" ? t("ws.auto") : upper(summary.sourceLang)) + " → " + upper(summary.targetLang);
    return {
        "s-" + summary.id, "interp", summary.title.empty() ? t("ws.untitledSession") : summary.title, detail, {}, {}};
}

HistoryHit entryHit(const HistoryEntry& entry, const Localizer& t, const Clock& clock) {
    std::string detail = HistoryFormat::when(entry.date, t, true, clock);
    // Both languages or neither: with no source, an empty one or no target, the detail is the date
    // alone.
    if (entry.sourceLang && !entry.sourceLang->empty() && entry.targetLang)
        detail += " · " + upper(*entry.sourceLang) + " → " + upper(*entry.targetLang);
    return {entry.id, searchIconOf(entry.kind), entry.title(), detail, {}, {}};
}

}  // namespace

namespace HistorySearch {

namespace {

// The cap holds for each kind by itself, so the count for "all" can reach 4000 over the four
// kinds.
constexpr std::size_t mostOfAKind = 1000;

bool lets(const std::string& filter, std::string_view kind) { return filter == "all" || filter == kind; }

}  // namespace

Matches::Reading Matches::Reading::of(const KitContext& ui, const SettingsState& settings, const RecordsState& records,
                                      std::string query) {
    // The values follow the order of Reading's fields. The clock is kept by address, so it must
    // outlive every search that uses this reading.
    return {std::move(query), ui.localeTag(),  settings.historyDays(), records.history().loading(),
            ui.t(),           &records.clock()};
}

Matches::Matches(const KitContext& ui, const SettingsState& settings, const RecordsState& records,
                 const std::vector<InterpreterSessionSummary>& sessions, const std::string& query, int shown)
    : Matches(records.history(), sessions, Reading::of(ui, settings, records, query), shown) {}

Matches::Matches(HistoryStore& history, const std::vector<InterpreterSessionSummary>& sessions, const Reading& reading,
                 int shown, std::stop_token stop) {
    // A negative `shown` becomes zero: matches are still counted, but no hits are made.
    const auto most = std::size_t(std::max(shown, 0));
    const std::string foldedQuery = text::caseFolded(reading.query, reading.locale);
    // This reference is good only until the next emplace_back on kinds_, which may move the
    // elements, so it must not be used past the loop over the sessions.
    OfKind& ofSessions = kinds_.emplace_back(OfKind{"interpreter", {}, 0});
    for (const InterpreterSessionSummary& summary : sessions) {
        if (stop.stop_requested()) return;
        if (ofSessions.count == mostOfAKind) break;
        // Matched against the stored title, not the label that sessionHit gives an untitled
        // session, so such a session turns up only when the folded query is empty.
        if (!titleHolds(summary.title, foldedQuery, reading.locale)) continue;
        // Compares the count from before this match: with `shown` at 5, matches one to five become
        // hits and the sixth only raises the count.
        if (ofSessions.count++ < most) {
            HistoryHit hit = sessionHit(summary, reading.t, *reading.clock);
            hit.titleMarks = QueryMarks::of(hit.title, reading.query);
            ofSessions.hits.push_back({std::move(hit), nullptr, summary.id});
        }
    }
    const std::set<HistoryEntry::Kind> every(HistoryEntry::allCases.begin(), HistoryEntry::allCases.end());
    // The store's search is not given the stop token, so this is the last point at which a stopped
    // search can skip it.
    if (stop.stop_requested()) return;
    // Nothing yet while the history is first read elsewhere; the reader bumps the version when done.
    std::vector<HistoryEntry> entries =
        reading.historyLoading ? std::vector<HistoryEntry>{} : history.search(reading.query, every, reading.days);
    for (const HistoryEntry::Kind entryKind :
         {HistoryEntry::Kind::translation, HistoryEntry::Kind::dictation, HistoryEntry::Kind::correction}) {
        OfKind& ofEntries = kinds_.emplace_back(OfKind{std::string(rawValue(entryKind)), {}, 0});
        // One result of the store serves all three kinds: each pass picks out its own and keeps
        // the store's order.
        for (HistoryEntry& entry : entries) {
            if (ofEntries.count == mostOfAKind) break;
            if (entry.kind != entryKind) continue;
            if (ofEntries.count++ < most) {
                HistoryHit hit = entryHit(entry, reading.t, *reading.clock);
                hit.titleMarks = QueryMarks::of(hit.title, reading.query);
                // The entry is moved out only after its hit has been made from it; later passes
                // look at nothing but its kind.
                ofEntries.hits.push_back({std::move(hit), std::make_shared<const HistoryEntry>(std::move(entry)), {}});
            }
        }
    }
}

// Copies the kept hits and binds the copies, so it can be called again with another filter. The
// actions hold `workspace` by reference, so it must outlive the returned groups.
std::vector<Group> Matches::groups(WorkspaceRoute& workspace, const std::string& kind) const {
    std::vector<Group> result;
    for (const OfKind& ofKind : kinds_) {
        if (!lets(kind, ofKind.kind) || ofKind.hits.empty()) continue;
        Group& group = result.emplace_back(Group{ofKind.kind, {}});
        for (const Made& made : ofKind.hits) {
            HistoryHit& hit = group.hits.emplace_back(made.hit);
            if (made.entry) {
                // The hit shares the entry, which may be long, and copies it only when opened.
                hit.open = [&workspace, entry = made.entry, title = hit.title, icon = hit.icon] {
                    RecentItem{entry->id, title, icon, entry->date, *entry}.open(workspace);
                };
            } else {
                // Captures the bare session id, not hit.id, which carries the "s-" prefix.
                hit.open = [&workspace, id = made.sessionId] {
                    workspace.setOpenSessionId(id);
                    workspace.go(WorkspacePage::sessions);
                };
            }
        }
    }
    return result;
}

// Adds up matches rather than hits, so it can exceed what groups returns: 40 matches with 5 shown
// count as 40.
int Matches::count(const std::string& kind) const {
    std::size_t total = 0;
    for (const OfKind& ofKind : kinds_)
        if (lets(kind, ofKind.kind)) total += ofKind.count;
    return int(total);
}

// Titles come in the order of kinds_, and equal ones are not merged.
std::vector<std::string> Matches::titles() const {
    std::vector<std::string> all;
    for (const OfKind& ofKind : kinds_)
        for (const Made& made : ofKind.hits) all.push_back(made.hit.title);
    return all;
}

}  // namespace HistorySearch

}  // namespace tolvex
