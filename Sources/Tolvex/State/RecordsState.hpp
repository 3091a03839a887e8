#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Concurrency/Clock.hpp"
#include "Kit/Base/Observed.hpp"
#include "Storage/HistoryStore.hpp"
#include "Storage/InterpreterSessionStore.hpp"

namespace tolvex {

class SettingsStore;

// What the app keeps of the user's work: the history and the interpreter's sessions with their counters, the last
// dictated text and the main window's drafts, and the clock that dates them. The two counters only ever grow by one;
// an equal value is stored silently. Main thread only.
class RecordsState {
public:
    // The last dictated text; its id grows by one per dictation, so the same text twice still changes it.
    struct Dictated {
        std::int64_t id = 0;
        std::string text;
        bool operator==(const Dictated&) const = default;
    };

    // The texts of the main window's translate and correct pages, kept while their views come and go.
    struct MainDraft {
        std::string source, result, grammarSource, grammarResult, grammarChecked;
    };

    // `historyDays` answers how many days the history keeps, read at every remember().
    RecordsState(std::unique_ptr<HistoryStore> history, std::unique_ptr<InterpreterSessionStore> sessions,
                 const SettingsStore& settings, Clock& clock, std::function<int()> historyDays);

    HistoryStore& history() const { return *history_; }
    InterpreterSessionStore& sessions() const { return *sessions_; }
    // What "now" is to the history and the pages' date labels.
    Clock& clock() const { return clock_; }

    Observed<std::int64_t> historyVersion;
    Observed<std::int64_t> sessionsVersion;
    Observed<Dictated> dictated;
    MainDraft mainDraft;

    // Stores a finished result in the history when its switch lets it through, and then raises `historyVersion`:
    // dictations unless "historyDictations" is false, the main window's results only with "historyEnabled" true,
    // everything else only with "historyOtherApps" true. Answers what the history made of it; none when its switch
    // kept it out.
    std::optional<HistoryStore::Added> remember(HistoryEntry entry);

private:
    std::unique_ptr<HistoryStore> history_;
    std::unique_ptr<InterpreterSessionStore> sessions_;
    const SettingsStore& settings_;
    Clock& clock_;
    std::function<int()> historyDays_;
};

}  // namespace tolvex
