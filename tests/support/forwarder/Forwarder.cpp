// tolvex_test_forwarder: a stand-in for a server program that a test's own in-process server answers for.
//
//   tolvex_test_forwarder --to BACKEND_PORT [program arguments ... --port N ...]
//
// Listens on 127.0.0.1:N (the value after "--port"; other arguments are ignored) and passes every connection on to
// 127.0.0.1:BACKEND_PORT, byte for byte in both directions. So this process owns the port, as a started server
// does, while the test scripts the answers. Runs until a signal ends it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::exit(2);
}

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

int listenOn(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) fail("socket");
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const auto address = loopback(port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0)
        fail("listen");
    return fd;
}

int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    const auto address = loopback(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Copies until `from` ends or `to` fails, then tells the other side that nothing more comes.
void pump(int from, int to) {
    char buffer[16384];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        ssize_t sent = 0;
        while (sent < got) {
            const ssize_t wrote = write(to, buffer + sent, static_cast<size_t>(got - sent));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) {
                shutdown(from, SHUT_RD);
                shutdown(to, SHUT_WR);
                return;
            }
            sent += wrote;
        }
    }
    shutdown(to, SHUT_WR);
}

void serve(int client, int backendPort) {
    const int backend = connectTo(backendPort);
    if (backend >= 0) {
        std::thread back(pump, backend, client);
        pump(client, backend);
        back.join();
        close(backend);
    }
    close(client);
}

}  // namespace

int main(int argc, char** argv) {
    int port = -1;
    int backendPort = -1;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--to")
            backendPort = std::atoi(argv[++i]);
        else if (option == "--port")
            port = std::atoi(argv[++i]);
    }
    if (port < 0 || backendPort < 0) {
        std::fprintf(stderr, "usage: tolvex_test_forwarder --to BACKEND_PORT ... --port N ...\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const int listener = listenOn(port);
    for (;;) {
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            fail("accept");
        }
        std::thread(serve, client, backendPort).detach();
    }
}
