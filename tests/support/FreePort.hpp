#pragma once

#include <string>

namespace tolvex::test {

// A TCP port on 127.0.0.1 that the system reported free a moment ago, for a server a test starts.
// Throws std::runtime_error when no socket can be bound.
int freeLocalPort();

// A port on 127.0.0.1 that refuses every connection while this lives: it is bound and never listens, so no server
// that starts meanwhile, in this test or beside it, can take it. Throws std::runtime_error when none can be bound.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path = "") const;

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace tolvex::test
