#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "OtherApps/TextSystem.hpp"
#include "Platform/AtspiThread.hpp"
#include "Platform/Workspace.hpp"

// The app's one way to other applications' accessibility trees: a thread of its own runs every libatspi call, on a
// main context of its own, and connects to the accessibility bus only once the bus answers. Callers on any thread
// wait for a read no longer than they say, so an application that does not answer costs them that and no more;
// the read itself ends within libatspi's time-out, set around it.
namespace tolvex {

class DesktopReader {
public:
    // Made on first use; lives for the process, since elements may be released on its thread until the end.
    static DesktopReader& shared();

    // Runs `read` on the accessibility thread, each libatspi call there bounded by `perCall`, and waits at most
    // `limit` for its value. None while the bus cannot be reached, or when the read comes too late.
    template <class T>
    std::optional<T> read(std::chrono::milliseconds perCall, std::chrono::milliseconds limit,
                          std::function<std::optional<T>(platform::Workspace&)> read);

    // Hands an element out to other threads; it is released on the accessibility thread. Accessibility thread.
    TextSystem::Element share(platform::AtspiElement element);

    // Sets libatspi's time-out again within a read, after a workspace call that set its own. Accessibility thread.
    static void setCallTimeout(std::chrono::milliseconds perCall);

    // The thread, for tests that check where libatspi's callbacks run.
    platform::AtspiThread& thread() { return thread_; }

private:
    DesktopReader();
    // Runs `job` with libatspi's time-out set to `perCall`, when connected; false when not.
    bool withTimeout(std::chrono::milliseconds perCall, const std::function<void()>& job);

    std::unique_ptr<platform::Workspace> workspace_;
    platform::AtspiThread thread_;
};

template <class T>
std::optional<T> DesktopReader::read(std::chrono::milliseconds perCall, std::chrono::milliseconds limit,
                                     std::function<std::optional<T>(platform::Workspace&)> read) {
    auto result = std::make_shared<std::promise<std::optional<T>>>();
    auto answer = result->get_future();
    auto job = [this, perCall, result, read = std::move(read)] {
        std::optional<T> value;
        withTimeout(perCall, [&] { value = read(*workspace_); });
        result->set_value(std::move(value));
    };
    if (thread_.isCurrent()) {
        job();
        return answer.get();
    }
    thread_.post(std::move(job));
    if (answer.wait_for(limit) != std::future_status::ready) return std::nullopt;
    return answer.get();
}

}  // namespace tolvex
