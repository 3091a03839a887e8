/*
 * Reads the session list in a background task and hands the result to a callback on the main
 * thread. Construction starts the first read and each change of the sessions counter starts
 * another; a generation number lets only the latest one through.
 */
#include "Pages/SessionListLoad.hpp"

#include <QPointer>

#include <algorithm>

#include "Concurrency/MainQueue.hpp"
#include "Files/FolderProblem.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Localization/FolderFailures.hpp"
#include "State/RecordsState.hpp"
#include "State/SettingsState.hpp"
#include "Storage/InterpreterSessionStore.hpp"

namespace tolvex {

SessionListLoad::SessionListLoad(const KitContext& kit, const SettingsState& settings, const RecordsState& records,
                                 std::function<void(const Loaded&)> landed, QObject* parent, std::size_t newest)
    : QObject(parent), kit_(kit), settings_(settings), records_(records), landed_(std::move(landed)), newest_(newest) {
    records.sessionsVersion.onChange(this, &SessionListLoad::start);
    start();
}

std::string SessionListLoad::emptyText() const {
    if (loaded_ && loaded_->folderProblem) return FolderFailures::sessionsFolder(loaded_->folderProblem, kit_.t());
    return kit_.t()(settings_.store().flag(SettingsKeys::interpreterSaveSessions) ? "sessions.empty" : "s.se.off");
}

// Static because it runs on the worker, where the loader's members must not be touched.
SessionListLoad::Loaded SessionListLoad::readStore(InterpreterSessionStore& store) {
    Loaded result;
    // Checked first: a folder in no shape to be listed must not read as one that holds no sessions.
    result.folderProblem = folderProblem(store.dir());
    if (result.folderProblem) return result;
    result.sessions = store.list(&result.damagedNames);
    result.withAudio = store.idsWithRecordings();
    // Counted before the names are cut: 35 damaged files give a count of 35 and 20 names. Sorting
    // first makes those the first 20 by name.
    result.damaged = result.damagedNames.size();
    std::ranges::sort(result.damagedNames);
    if (result.damagedNames.size() > damagedNamesKept) result.damagedNames.resize(damagedNamesKept);
    return result;
}

void SessionListLoad::start() {
    const int generation = ++generation_;
    InterpreterSessionStore& store = records_.sessions();
    // `newest` is copied in so the worker need not read the loader. The store is held by reference
    // and must outlive the read.
    read_ = Task<void>::spawn([&store, generation, newest = newest_, self = QPointer(this)] {
        Loaded read = readStore(store);
        if (read.sessions.size() > newest) {
            // The list is ordered newest first, so cutting its tail keeps the newest; the
            // recording ids are then narrowed to match.
            read.sessions.resize(newest);
            std::set<std::string> kept;
            for (const auto& summary : read.sessions)
                if (read.withAudio.contains(summary.id)) kept.insert(summary.id);
            read.withAudio = std::move(kept);
        }
        MainQueue::shared()->post([self, generation, read = std::move(read)]() mutable {
            // If read 4 finishes after read 5 was started, it is dropped here, even when read 5
            // has not landed yet.
            if (!self || generation != self->generation_) return;
            self->loaded_ = std::move(read);
            // Result and count are updated before the callback, which may therefore use loaded()
            // and landings().
            ++self->landings_;
            self->landed_(*self->loaded_);
        });
    });
}

}  // namespace tolvex
