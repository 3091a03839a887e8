#pragma once

namespace tolvex {

// The self-check harness's replaceable system calls, made with their live defaults. Stand-in: none yet.
struct DebugSystem {};

}  // namespace tolvex
