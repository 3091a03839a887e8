#pragma once

#include <chrono>

#include "Concurrency/Task.hpp"

namespace tolvex::droppedTasks {

// Takes over work whose last handle went: it has been asked to stop and is joined on a thread of its own, so that
// letting go of it never blocks the caller.
void keep(Task<void> task);

// Blocks until every task kept so far has ended, or `limit` has passed; answers whether they all ended. An owner whose
// members dropped work may still be using calls this before those members go.
bool waitForAll(std::chrono::milliseconds limit);

}  // namespace tolvex::droppedTasks
