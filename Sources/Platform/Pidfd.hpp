#pragma once

#include <sys/types.h>

// Process file descriptors: a handle on one process that stays bound to it even after its id is reused.
// (Through syscall(): some C libraries declare the wrappers without C linkage for C++.)
namespace tolvex::platform::Pidfd {

// A close-on-exec pidfd for `pid`; -1 with errno set when it cannot be had.
int open(pid_t pid);

// Sends `number` to the pidfd's process; false when it has been reaped or cannot be signalled.
bool sendSignal(int pidfd, int number);

}  // namespace tolvex::platform::Pidfd
