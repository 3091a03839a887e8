#include "State/ModelJobs.hpp"

#include <QPointer>

#include <algorithm>

#include "Concurrency/MainQueue.hpp"
#include "State/AppState.hpp"

namespace tolvex {

ModelJobs::~ModelJobs() {
    // The managers' downloads block their threads: they are cancelled so that the jobs end.
    state_.whisperModels().cancel();
    state_.localModels().cancel();
    state_.supertonicModels().cancel();
}

void ModelJobs::start(std::function<void()> work) {
    std::erase_if(tasks_, [](const Task<void>& task) { return task.done(); });
    tasks_.push_back(Task<void>::spawn(std::move(work)));
}

void ModelJobs::downloadRecognition(std::function<void(AppState& state)> installed) {
    start([state = &state_, main = MainQueue::shared(), alive = QPointer(&state_), installed = std::move(installed)] {
        state->whisperModels().download(false);
        main->post([alive, installed] {
            if (alive && alive->whisperModels().isInstalled()) installed(*alive);
        });
    });
}

bool ModelJobs::running() const {
    return std::ranges::any_of(tasks_, [](const Task<void>& task) { return !task.done(); });
}

}  // namespace tolvex
