#pragma once

#include <functional>
#include <optional>

#include "RunLoop.hpp"
#include "SharedState.hpp"

// The wait for a pause in typing: `pause` seconds without a key or a click. A key arms one timer for the pause after
// it; when the pause has come, the timer clears the pending inspection and the burst and runs `onPause`, and nothing
// stays armed until the next key. So between bursts of typing the main loop sleeps. Main thread only.
namespace tolvex::fieldwatch {

class TypingPause {
public:
    TypingPause(SharedState& state, RunLoop& loop, double pause, std::function<void()> onPause);
    ~TypingPause();
    TypingPause(const TypingPause&) = delete;
    TypingPause& operator=(const TypingPause&) = delete;

    // A key or a click came now.
    void noteTyping();

private:
    void arm(double seconds);
    void check();

    SharedState& state_;
    RunLoop& loop_;
    const double pause_;
    std::function<void()> onPause_;
    std::optional<RunLoop::TimerId> timer_;
};

}  // namespace tolvex::fieldwatch
