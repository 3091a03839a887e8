#pragma once

#include <functional>
#include <vector>

#include "Concurrency/Task.hpp"

namespace tolvex {

class AppState;

// The model downloads the welcome flow starts. They outlive its window: the owner keeps them until the app ends,
// when the managers' downloads are cancelled and the tasks waited for.
class WelcomeDownloads {
public:
    explicit WelcomeDownloads(AppState& state) : state_(state) {}
    ~WelcomeDownloads();
    WelcomeDownloads(const WelcomeDownloads&) = delete;
    WelcomeDownloads& operator=(const WelcomeDownloads&) = delete;

    // Runs `work` on a thread of its own.
    void start(std::function<void()> work);
    // Whether a started download has not ended yet.
    bool running() const;

private:
    AppState& state_;
    std::vector<Task<void>> tasks_;
};

}  // namespace tolvex
