#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Localization/Localizer.hpp"
#include "PageKit/QueryMarks.hpp"
#include "Storage/HistoryStore.hpp"
#include "Storage/Sessions.hpp"

namespace tolvex {

class KitContext;
class RecordsState;
class SettingsState;
class WorkspaceRoute;

// One thing the search found: a saved session or a history entry, and how to open it.
struct HistoryHit {
    std::string id;  // "s-" and the session id, or the entry's id
    std::string icon;
    std::string title;
    std::string detail;  // the date label and the languages
    std::function<void()> open;
    std::vector<QueryMarks::Mark> titleMarks;  // the query's words in the title, found with the search
};

// The search behind the history palette, over saved sessions and the kept history entries. The sessions come from
// the caller (a list read off the main thread), the entries from the history store; the search may run off the main
// thread.
namespace HistorySearch {

struct Group {
    std::string kind;  // "interpreter", "translation", "dictation" or "correction"
    std::vector<HistoryHit> hits;
};

// The kind filters, in the order the palette offers them.
inline const std::vector<std::string> filters{"all", "interpreter", "translation", "dictation", "correction"};

// What one query matched, searched once for the hits and every filter's count, newest first: at most `shown` hits of
// each kind and a count of at most 1000. Sessions match on their title holding the whole query, letter case aside
// (accents count); entries on every word of the query in their texts, case and accents aside. The hits' texts and the
// marks of the query in their titles are made with the search, wherever it runs; only their actions are bound on the
// main thread.
class Matches {
public:
    // What a search reads of the texts, the settings and the records, taken on the main thread so that the search can
    // run on any other.
    struct Reading {
        std::string query;
        std::string locale;  // the interface's, for the titles' letter case
        int days = HistoryStore::defaultDays;
        bool historyLoading = false;  // the history is being read for the first time elsewhere
        Localizer t;                  // for the hits' texts
        const Clock* clock;           // for their dates' labels; safe from any thread

        static Reading of(const KitContext& ui, const SettingsState& settings, const RecordsState& records,
                          std::string query);
    };

    // Main thread only.
    Matches(const KitContext& ui, const SettingsState& settings, const RecordsState& records,
            const std::vector<InterpreterSessionSummary>& sessions, const std::string& query, int shown);
    // Any thread: the store is safe from any. A search asked to `stop` ends early with what it found so far, which no
    // one is to show.
    Matches(HistoryStore& history, const std::vector<InterpreterSessionSummary>& sessions, const Reading& reading,
            int shown, std::stop_token stop = {});

    // The hits of each kind `kind` lets through, in the fixed order of kinds; kinds without hits left out. Main
    // thread only: the hits open through `workspace`.
    std::vector<Group> groups(WorkspaceRoute& workspace, const std::string& kind) const;

    // The number of matches `kind` lets through.
    int count(const std::string& kind) const;

    // The titles of all its hits, of every kind. Any thread.
    std::vector<std::string> titles() const;

private:
    // A hit made by the search, and what it opens: its entry, or else the session of `sessionId`.
    struct Made {
        HistoryHit hit;  // without its action
        std::shared_ptr<const HistoryEntry> entry;
        std::string sessionId;
    };
    struct OfKind {
        std::string kind;
        std::vector<Made> hits;
        std::size_t count = 0;
    };

    std::vector<OfKind> kinds_;  // in the groups' order
};

}  // namespace HistorySearch

}  // namespace tolvex
