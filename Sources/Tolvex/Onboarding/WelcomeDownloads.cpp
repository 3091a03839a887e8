#include "Onboarding/WelcomeDownloads.hpp"

#include <algorithm>

#include "State/AppState.hpp"

namespace tolvex {

WelcomeDownloads::~WelcomeDownloads() {
    // The managers' downloads block their threads: they are cancelled so that the tasks end.
    state_.whisperModels().cancel();
    state_.localModels().cancel();
}

void WelcomeDownloads::start(std::function<void()> work) {
    std::erase_if(tasks_, [](const Task<void>& task) { return task.done(); });
    tasks_.push_back(Task<void>::spawn(std::move(work)));
}

bool WelcomeDownloads::running() const {
    return std::ranges::any_of(tasks_, [](const Task<void>& task) { return !task.done(); });
}

}  // namespace tolvex
