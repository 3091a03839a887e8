#pragma once

#include <string>
#include <thread>

namespace tolvex::test {

// A listening TCP socket with byte-exact answers, for what a real server will not do (close without an answer,
// cut a body short, never answer). Connections complete in the kernel whether or not anyone accepts them, so
// without serve() a client waits for an answer that never comes.
class RawServer {
public:
    // Listens on `address` (a loopback address) at a free port. Throws std::system_error when it cannot.
    explicit RawServer(const std::string& address = "127.0.0.1");
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    // Accepts one connection, reads the request head unless `answerAtOnce`, writes `reply` and closes.
    void serve(std::string reply, bool answerAtOnce = false);

    std::string url(const std::string& scheme = "http") const;  // <scheme>://<address>:<port>/file
    std::string host() const;                                   // <address>:<port>

private:
    std::string address_;
    int fd_ = -1;
    int port_ = 0;
    std::thread worker_;
};

}  // namespace tolvex::test
