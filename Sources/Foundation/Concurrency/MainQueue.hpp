#pragma once

#include <functional>
#include <memory>

namespace tolvex {

// Posts work to the main thread: the Qt event loop in the app, a ManualMainQueue in tests and programs without Qt.
class MainQueue {
public:
    virtual ~MainQueue() = default;

    // Runs `job` later on the main thread, in posting order. Safe from any thread.
    virtual void post(std::function<void()> job) = 0;

    // The process-wide queue; throws std::logic_error while none is installed.
    static std::shared_ptr<MainQueue> shared();

    // Makes `queue` the process-wide queue (nullptr removes it).
    static void install(std::shared_ptr<MainQueue> queue);
};

}  // namespace tolvex
