#pragma once

#include <sched.h>

// Where the threads of this process may run.
namespace tolvex::platform::ThreadPlacement {

// The processors the calling thread may run on that no other thread of this process is pinned to: a thread counts
// as pinned when its processors are fewer than the caller's. Empty when every processor is taken, none is, or the
// threads cannot be read.
cpu_set_t unpinnedProcessors();

// Moves the calling thread onto unpinnedProcessors(). A thread pool that pins one worker to each processor but
// the first leaves that one to the thread that hands it work; a caller that runs on a worker's processor instead
// holds that worker off its share of every parallel step. Gives whether the thread moved; it stays where it was
// when nothing is left unpinned.
bool keepOffPinnedProcessors();

}  // namespace tolvex::platform::ThreadPlacement
