#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <type_traits>

// The one thread that talks to AT-SPI. libatspi is not thread-safe, so every call into it runs here: jobs
// are posted from other threads, and the thread runs a GLib main loop on a main context of its own, which also
// delivers AT-SPI events. The process's default main context stays free for another loop (Qt's).
namespace tolvex::platform {

class AtspiThread {
public:
    using Job = std::function<void()>;

    // Starts the thread and initialises libatspi on it; `setUp` runs there first of all.
    explicit AtspiThread(Job setUp);
    ~AtspiThread();
    AtspiThread(const AtspiThread&) = delete;
    AtspiThread& operator=(const AtspiThread&) = delete;

    void post(Job job);
    void postAfter(std::chrono::milliseconds delay, Job job);

    // Runs `job` on the thread and waits for its value (or exception); at once when called on the thread.
    template <class F>
    auto sync(F&& job) -> std::invoke_result_t<F&>;

    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void run(Job setUp, std::promise<void>& started);

    std::thread thread_;
    void* context_ = nullptr;  // the GMainContext, this thread's default
    void* loop_ = nullptr;     // the GMainLoop
};

template <class F>
auto AtspiThread::sync(F&& job) -> std::invoke_result_t<F&> {
    using T = std::invoke_result_t<F&>;
    if (isCurrent()) return job();
    std::packaged_task<T()> task([&job] { return job(); });
    auto result = task.get_future();
    post([&task] { task(); });
    return result.get();
}

}  // namespace tolvex::platform
