#include "State/RecordsState.hpp"

#include <utility>

#include "Settings/SettingsStore.hpp"

namespace tolvex {

RecordsState::RecordsState(std::unique_ptr<HistoryStore> history, std::unique_ptr<InterpreterSessionStore> sessions,
                           const SettingsStore& settings, Clock& clock, std::function<int()> historyDays)
    : history_(std::move(history)),
      sessions_(std::move(sessions)),
      settings_(settings),
      clock_(clock),
      historyDays_(std::move(historyDays)) {}

std::optional<HistoryStore::Added> RecordsState::remember(HistoryEntry entry) {
    bool stored = false;
    if (entry.kind == HistoryEntry::Kind::dictation)
        stored = settings_.flag(SettingsKeys::historyDictations);
    else if (entry.place == "main")
        stored = settings_.flag(SettingsKeys::historyEnabled);
    else
        stored = settings_.flag(SettingsKeys::historyOtherApps);
    if (!stored) return std::nullopt;
    const auto added = history_->add(std::move(entry), historyDays_());
    historyVersion.set(historyVersion() + 1);
    return added;
}

}  // namespace tolvex
