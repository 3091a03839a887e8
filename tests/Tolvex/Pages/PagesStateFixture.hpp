#pragma once

#include <QApplication>

#include <chrono>
#include <memory>
#include <string>

#include "Concurrency/ManualClock.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Text/InternetDate.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ScopedTimeZone.hpp"

namespace tolvex::test {

// A state over real stores in a temporary folder, its clock fixed at Wednesday 2026-06-17 10:00 UTC (12:00 in
// Berlin, whose time zone the test runs in), with helpers that store history entries and sessions dated from there.
class PagesStateFixture : public AppStateFixture {
protected:
    using Kind = HistoryEntry::Kind;

    PagesStateFixture() {
        AppStateFixture::clock = &manualClock;
        writeConfig({{"historyEnabled", true}});
    }

    // Builds the state, once the test has written what it reads at start.
    CountingState& build() {
        state = make();
        return *state;
    }

    Clock::Date now() const { return manualClock.date(); }
    static std::string iso(Clock::Date date) { return InternetDate::format(date, true); }

    HistoryEntry storeEntry(const std::string& id, Kind kind, const std::string& source, const std::string& result,
                            Clock::Duration age, std::optional<std::string> sourceLang = {},
                            std::optional<std::string> targetLang = {}, std::optional<std::string> place = {}) {
        HistoryEntry entry{id, kind, now() - age, source, result, sourceLang, targetLang, place};
        state->records().history().add(entry, 30);
        return entry;
    }

    void storeSession(const std::string& id, const std::string& title, const std::string& createdAt,
                      const std::string& updatedAt, const std::string& sourceLang = "en",
                      const std::string& targetLang = "ru") {
        state->records().sessions().save({.id = id,
                                          .title = title,
                                          .createdAt = createdAt,
                                          .updatedAt = updatedAt,
                                          .sourceLang = sourceLang,
                                          .targetLang = targetLang});
    }

    ScopedTimeZone zone{"Europe/Berlin"};
    ManualClock manualClock{std::chrono::sys_days{std::chrono::year{2026} / 6 / 17} + std::chrono::hours(10)};
    std::unique_ptr<CountingState> state;
};

}  // namespace tolvex::test
