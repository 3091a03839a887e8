#include "Pages/SessionListLoad.hpp"

#include <QPointer>

#include "Concurrency/MainQueue.hpp"
#include "State/AppState.hpp"
#include "Storage/InterpreterSessionStore.hpp"

namespace tolvex {

SessionListLoad::SessionListLoad(AppState& state, std::function<void(const Loaded&)> landed, QObject* parent)
    : QObject(parent), state_(state), landed_(std::move(landed)) {
    connect(&state, &AppState::sessionsVersionChanged, this, &SessionListLoad::start);
    start();
}

const char* SessionListLoad::emptyTextKey(const AppState& state) {
    const auto saving = state.settings()["interpreterSaveSessions"];
    return saving && saving->is_boolean() && saving->get<bool>() ? "sessions.empty" : "s.se.off";
}

void SessionListLoad::start() {
    const int generation = ++generation_;
    InterpreterSessionStore& store = state_.sessions();
    read_ = Task<void>::spawn([&store, generation, self = QPointer(this)] {
        Loaded read{store.list(), store.idsWithRecordings()};
        MainQueue::shared()->post([self, generation, read = std::move(read)] {
            if (!self || generation != self->generation_) return;
            self->loaded_ = read;
            ++self->landings_;
            self->landed_(*self->loaded_);
        });
    });
}

}  // namespace tolvex
