#pragma once

#include <sys/types.h>

#include "Concurrency/Clock.hpp"
#include "Concurrency/SerialQueue.hpp"

// The delayed kill of a stopped server's process family, by process id and start time.
namespace tolvex::ServerEnd {

// The queue the kills wait on: one process-wide worker on the real clock.
SerialQueue& queue();

// Call before signalling the server: stamps the family of `pid` now and, `after` later, sends SIGKILL to every
// stamped process and every descendant born since that still lives with the same start time. A process that
// ended in time is never signalled, and no process that merely reuses one of the ids is ever touched. Returns at
// once: true when the kill was scheduled, false when `pid` was already gone (nothing is scheduled).
bool killIfStillThere(pid_t pid, Clock::Duration after, SerialQueue& on = queue());

}  // namespace tolvex::ServerEnd
