#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "InjectedKeys.hpp"
#include "KeyHold.hpp"

// The state shared by fieldwatch's threads. Each flag and id is one word read and written whole; the held
// keys have their own lock inside KeyHold.
namespace tolvex::fieldwatch {

struct SharedState {
    std::atomic<bool> ghostVisible{false};
    std::atomic<bool> cardVisible{false};
    std::atomic<bool> automatic{false};
    std::atomic<double> lastTypingTime{0};  // seconds on the steady clock
    std::atomic<bool> pendingInspection{false};
    std::atomic<bool> burstReported{false};
    // Held while a context line is written and the burst re-armed, and while a keystroke is checked and reported:
    // a key that comes once the reader has the context is then always reported.
    std::mutex burstLock;
    std::atomic<pid_t> lastTargetPid{0};  // process of the last inspected focused element
    std::atomic<pid_t> targetAppPid{0};   // the application in front at the last inspection
    bool includeParent = false;
    KeyHold hold;
    InjectedKeys injected;
};

// Now in seconds on the steady clock.
inline double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace tolvex::fieldwatch
