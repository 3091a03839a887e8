#include "support/FreePort.hpp"

#include <stdexcept>

#include "Processes/FreePort.hpp"

namespace tolvex::test {

int freeLocalPort() {
    const int port = freePort();
    if (port == 0) throw std::runtime_error("cannot bind a port on 127.0.0.1");
    return port;
}

}  // namespace tolvex::test
