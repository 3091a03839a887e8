#pragma once

#include <functional>
#include <vector>

#include "Concurrency/Task.hpp"

namespace tolvex {

class AppState;

// The model downloads and deletions that windows and pages start. They outlive the view that started them: the app
// state keeps them until it goes, when the managers' downloads are cancelled and the jobs waited for.
class ModelJobs {
public:
    explicit ModelJobs(AppState& state) : state_(state) {}
    ~ModelJobs();
    ModelJobs(const ModelJobs&) = delete;
    ModelJobs& operator=(const ModelJobs&) = delete;

    // Runs `work` on a thread of its own.
    void start(std::function<void()> work);
    // Downloads the recognition model on a thread of its own; when it ends installed, `installed` runs on the main
    // thread while the state exists.
    void downloadRecognition(std::function<void(AppState& state)> installed);
    // Whether a started job has not ended yet.
    bool running() const;

private:
    AppState& state_;
    std::vector<Task<void>> tasks_;
};

}  // namespace tolvex
