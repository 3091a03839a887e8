#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stop_token>

#include "Concurrency/Clock.hpp"
#include "Platform/Process.hpp"

// Whether a local server the app started listens on its port, or another program has taken it, or the server
// has died; and whether a running server still serves its port. Every answer comes from the kernel's tables,
// never from the server, so a server that hangs or is stopped cannot fake one.
namespace tolvex::ServerPort {

enum class Wait {
    own,      // something listens on the port, and every listener is the child or one of its descendants
    taken,    // another process listens on the port, or the child ended while the port is held
    exited,   // the child ended and the port is free
    timeout,  // the deadline passed and nothing listens on the port yet
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, Wait wait);

// How many times a server manager starts its server before it gives up.
inline constexpr int attempts = 3;
// With 0 a manager confirms its server's port at every use.
inline constexpr Clock::Duration recheckInterval = std::chrono::seconds(0);
// The pause between two rounds of awaitListener(), and how often a round also scans every process.
inline constexpr Clock::Duration pause = std::chrono::milliseconds(100);
inline constexpr int fullCheckEvery = 5;

// Waits until the child's listener appears, someone else takes the port, the child ends, or `until` passes.
// Each round scans the child's family cheaply; every process on the machine is scanned only in the first round,
// in rounds where the family scan found a listener, and in every fifth round. Throws CancellationError when
// `stop` is requested during a pause.
Wait awaitListener(int port, const platform::Process& child, Clock::Instant until, std::stop_token stop = {},
                   Clock& clock = Clock::real());

// own or taken by the listeners of `port`; absent when nothing listens on it. A listener held by a process
// whose descriptors cannot be read (another user's) makes the port taken.
std::optional<Wait> owner(int port, pid_t child);

// Whether the process still runs, no process of its family is stopped (a suspended server cannot answer), and
// its family owns the port. A server manager keeps its family between checks (ServingCheck).
bool stillServes(int port, const platform::Process& process);

// The check a server manager runs before it reuses its server: a ServingCheck, unless the manager is given another.
using Check = std::function<bool(int port, const platform::Process& process)>;

}  // namespace tolvex::ServerPort
