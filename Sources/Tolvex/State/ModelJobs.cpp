#include "State/ModelJobs.hpp"

#include <QPointer>

#include <algorithm>

#include "Concurrency/MainQueue.hpp"
#include "State/ModelsState.hpp"

namespace tolvex {

ModelJobs::~ModelJobs() {
    // The managers' downloads block their threads: they are cancelled so that the jobs end.
    models_.whisperModels().cancel();
    models_.localModels().cancel();
    models_.supertonicModels().cancel();
}

void ModelJobs::start(std::function<void()> work) {
    std::erase_if(tasks_, [](const Task<void>& task) { return task.done(); });
    tasks_.push_back(Task<void>::spawn(std::move(work)));
}

void ModelJobs::downloadRecognition(std::function<void()> installed) {
    start(
        [models = &models_, main = MainQueue::shared(), alive = QPointer(&models_), installed = std::move(installed)] {
            models->whisperModels().download(false);
            main->post([alive, installed] {
                if (alive && alive->whisperModels().isInstalled()) installed();
            });
        });
}

bool ModelJobs::running() const {
    return std::ranges::any_of(tasks_, [](const Task<void>& task) { return !task.done(); });
}

}  // namespace tolvex
