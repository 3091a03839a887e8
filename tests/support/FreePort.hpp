#pragma once

namespace tolvex::test {

// A TCP port on 127.0.0.1 that the system reported free a moment ago, for a server a test starts.
// Throws std::runtime_error when no socket can be bound.
int freeLocalPort();

}  // namespace tolvex::test
