#pragma once

#include <functional>
#include <vector>

#include "Concurrency/Task.hpp"

namespace tolvex {

class ModelsState;

// The model downloads and deletions that windows and pages start. They outlive the view that started them: the models
// role keeps them until it goes, when the managers' downloads are cancelled and the jobs waited for.
class ModelJobs {
public:
    explicit ModelJobs(ModelsState& models) : models_(models) {}
    ~ModelJobs();
    ModelJobs(const ModelJobs&) = delete;
    ModelJobs& operator=(const ModelJobs&) = delete;

    // Runs `work` on a thread of its own.
    void start(std::function<void()> work);
    // Downloads the recognition model on a thread of its own; when it ends installed, `installed` runs on the main
    // thread while the role exists.
    void downloadRecognition(std::function<void()> installed);
    // Whether a started job has not ended yet.
    bool running() const;

private:
    ModelsState& models_;
    std::vector<Task<void>> tasks_;
};

}  // namespace tolvex
