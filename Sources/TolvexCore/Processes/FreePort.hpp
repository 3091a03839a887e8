#pragma once

namespace tolvex {

// A TCP socket bound to a port of 127.0.0.1 that the system chose, not listening; fd is -1 (and port 0) when no
// socket could be bound. The caller closes fd.
struct BoundLocalPort {
    int fd = -1;
    int port = 0;
};
BoundLocalPort bindLocalPort();

// A TCP port that the system has just reported free on 127.0.0.1 (bind to port 0, read it back, close); 0 when
// any step fails. Free only at the moment of the call: the local servers cope with a port taken meanwhile.
int freePort();

}  // namespace tolvex
