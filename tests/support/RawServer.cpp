/*
 * Binds and listens in the constructor, so clients can connect as soon as the object exists, and
 * answers one connection on the worker thread that serve() starts. Call serve() at most once per
 * object: assigning to a std::thread that is still joinable ends the program.
 */
#include "support/RawServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tolvex::test {

RawServer::RawServer(const std::string& address) : address_(address) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in socketAddress{};
    // The port stays zero, so the kernel picks a free one; getsockname then reads back which.
    socketAddress.sin_family = AF_INET;
    socklen_t length = sizeof socketAddress;
    if (fd_ < 0 || inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr) != 1 ||
        bind(fd_, reinterpret_cast<sockaddr*>(&socketAddress), sizeof socketAddress) != 0 || listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&socketAddress), &length) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        if (fd_ >= 0) close(fd_);
        throw std::system_error(error, std::generic_category(), "test server on " + address);
    }
    port_ = ntohs(socketAddress.sin_port);
}

RawServer::~RawServer() {
    shutdown(fd_, SHUT_RDWR);  // wakes an accept that no client came to
    // Joined before the close, so that the worker never accepts on a descriptor number already
    // given back.
    if (worker_.joinable()) worker_.join();
    close(fd_);
}

void RawServer::serve(std::string reply, bool answerAtOnce) {
    worker_ = std::thread([this, reply = std::move(reply), answerAtOnce] {
        int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        std::string request;
        char buffer[4096];
        // The blank line may arrive split over two reads, so the search covers all text so far.
        while (!answerAtOnce && request.find("\r\n\r\n") == std::string::npos) {
            auto got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        if (!reply.empty()) send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
        close(client);
    });
}

std::string RawServer::url(const std::string& scheme) const { return scheme + "://" + host() + "/file"; }

std::string RawServer::host() const { return address_ + ":" + std::to_string(port_); }

}  // namespace tolvex::test
