#pragma once

#include <chrono>

#include "Concurrency/Clock.hpp"

namespace tolvex {

// Bounds a quit that a signal asked for, whatever the main thread does. The signal's handler only arms it; a thread
// of its own then gives the main thread `takeGrace` to take the quit up (taken()), and a main thread that did so
// `quitGrace` from the signal to end the process its ordinary way. When the process is still there after its grace,
// the thread ends every tracked child (SIGTERM with `childGrace` to act on it, so that outsound gives the other
// programs their volume back, then SIGKILL) and ends the process with the ordinary quit's status 0. It needs nothing
// of the main thread and takes no lock the main thread could hold for long, so neither a busy nor a stuck main
// thread keeps the app from quitting or other programs lowered.
class QuitDeadline {
public:
    static constexpr Clock::Duration takeGrace = std::chrono::milliseconds(600);
    static constexpr Clock::Duration quitGrace = std::chrono::seconds(3);
    static constexpr Clock::Duration childGrace = std::chrono::milliseconds(900);

    // Starts the thread, once per process; later calls do nothing. Any thread, before a handler may arm it.
    static void install();
    // Starts the countdown. Async-signal-safe: the one call a signal handler makes. Does nothing before install()
    // and nothing more after its first call.
    static void arm();
    // The main thread has taken the quit up and is ending the process; any thread.
    static void taken();
};

}  // namespace tolvex
