#pragma once

namespace tolvex {

// A TCP port that the system has just reported free on 127.0.0.1 (bind to port 0, read it back, close); 0 when
// any step fails. Free only at the moment of the call: the local servers cope with a port taken meanwhile.
int freePort();

}  // namespace tolvex
