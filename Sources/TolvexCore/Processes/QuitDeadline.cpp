#include "Processes/QuitDeadline.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "Processes/Subprocess.hpp"

namespace tolvex {

namespace {

// The write end of the pipe the thread waits on; -1 until installed. Read in signal handlers: lock-free.
std::atomic<int> armingEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<bool> quitTaken{false};

// Waits for the first byte and gives the main thread its grace, then ends the children and the process. The line
// goes straight to the descriptor: the main thread may hold the lock of every buffered stream.
[[noreturn]] void watch(int readEnd) {
    char byte = 0;
    while (::read(readEnd, &byte, 1) != 1) {
    }
    Clock& clock = Clock::real();
    const auto armed = clock.now();
    clock.waitUntil(armed + QuitDeadline::takeGrace, {});
    if (quitTaken) clock.waitUntil(armed + QuitDeadline::quitGrace, {});
    constexpr char line[] = "tolvex: the quit was not done in time; the helpers are ended and the app quits now\n";
    (void)!::write(STDERR_FILENO, line, sizeof line - 1);
    Subprocess::terminateAll(QuitDeadline::childGrace);
    ::_exit(0);
}

}  // namespace

void QuitDeadline::install() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
        // The thread blocks on its end; only the handler's end stays non-blocking.
        ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) & ~O_NONBLOCK);
        std::thread(watch, ends[0]).detach();
        armingEnd = ends[1];
    });
}

void QuitDeadline::arm() {
    const int end = armingEnd.exchange(-1);
    if (end < 0) return;
    const int saved = errno;  // a handler leaves errno as it found it
    const char byte = 1;
    (void)!::write(end, &byte, 1);
    errno = saved;
}

void QuitDeadline::taken() { quitTaken = true; }

}  // namespace tolvex
