#pragma once

#include <string>

namespace tolvex {

struct DebugSystem;

// The self-check of an exception inside a main-queue job: with the value "caught" exactly, it is caught where it
// is raised and its message printed; with any other value it leaves the job, for the exception guard to handle.
// Two seconds after the start a process still alive prints that it survived and exits 0. Main thread.
namespace ExceptionCheck {

void run(const std::string& value, const DebugSystem& system);

}  // namespace ExceptionCheck

}  // namespace tolvex
