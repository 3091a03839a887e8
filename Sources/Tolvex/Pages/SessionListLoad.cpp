#include "Pages/SessionListLoad.hpp"

#include <QPointer>

#include "Concurrency/MainQueue.hpp"
#include "State/AppState.hpp"
#include "Storage/InterpreterSessionStore.hpp"

namespace tolvex {

SessionListLoad::SessionListLoad(AppState& state, std::function<void(const Loaded&)> landed, QObject* parent,
                                 std::size_t newest)
    : QObject(parent), state_(state), landed_(std::move(landed)), newest_(newest) {
    connect(&state, &AppState::sessionsVersionChanged, this, &SessionListLoad::start);
    start();
}

const char* SessionListLoad::emptyTextKey(const AppState& state) {
    return state.settings().flag("interpreterSaveSessions") ? "sessions.empty" : "s.se.off";
}

void SessionListLoad::start() {
    const int generation = ++generation_;
    InterpreterSessionStore& store = state_.sessions();
    read_ = Task<void>::spawn([&store, generation, newest = newest_, self = QPointer(this)] {
        Loaded read{store.list(), store.idsWithRecordings()};
        if (read.sessions.size() > newest) {
            read.sessions.resize(newest);
            std::set<std::string> kept;
            for (const auto& summary : read.sessions)
                if (read.withAudio.contains(summary.id)) kept.insert(summary.id);
            read.withAudio = std::move(kept);
        }
        MainQueue::shared()->post([self, generation, read = std::move(read)] {
            if (!self || generation != self->generation_) return;
            self->loaded_ = read;
            ++self->landings_;
            self->landed_(*self->loaded_);
        });
    });
}

}  // namespace tolvex
