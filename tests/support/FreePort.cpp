/*
 * Takes local ports from the program's own port helpers and turns their failure values, port 0 or
 * a negative descriptor, into exceptions.
 */
#include "support/FreePort.hpp"

#include <unistd.h>

#include <stdexcept>

#include "Processes/FreePort.hpp"

namespace tolvex::test {

int freeLocalPort() {
    const int port = freePort();
    if (port == 0) throw std::runtime_error("cannot bind a port on 127.0.0.1");
    return port;
}

RefusingPort::RefusingPort() {
    const BoundLocalPort bound = bindLocalPort();
    if (bound.fd < 0) throw std::runtime_error("cannot bind a port on 127.0.0.1");
    // The descriptor stays open until the destructor, which keeps the port bound.
    fd_ = bound.fd;
    port_ = bound.port;
}

RefusingPort::~RefusingPort() { ::close(fd_); }

std::string RefusingPort::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace tolvex::test
