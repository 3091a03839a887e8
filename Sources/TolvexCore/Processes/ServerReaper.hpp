#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// Ends the local servers an earlier run of the app left behind, once at start, before this run starts its own.
// An orphan goes to the nearest subreaper, on a desktop usually an ancestor of the app (systemd --user, a session
// manager), else to process 1. A process is a leftover when all of these hold:
// - its parent is process 1, or an ancestor of this process that is not this program (a Tolvex app);
// - it runs under our real user id;
// - its command line or environment names llama-server or whisper-server, and a path inside the models folder;
// - under any parent but 1, its environment holds EngineEnvironment::serverMarker, which every server launch of
//   the app sets: an ancestor may be the user's shell, whose own servers are none of ours.
// Nothing throws; a process that cannot be read is no leftover.
namespace tolvex::ServerReaper {

// The leftovers' ids, in the process table's order.
std::vector<pid_t> orphans(const std::filesystem::path& modelsDir);

// Asks each leftover to end (SIGTERM, through a pidfd opened before it was read, so a reused id is never hit) and
// kills its family 5 seconds later if it is still there; answers how many it found.
int reap(const std::filesystem::path& modelsDir);

}  // namespace tolvex::ServerReaper
