// tolvex_test_listener: a stand-in server for the port and process-usage tests.
//
//   tolvex_test_listener [--port N] [--ipv6-only] [--delay-ms N] [--map FILE] [--unreadable] [--ready FILE]
//
// After --delay-ms it listens on 127.0.0.1:N (with --ipv6-only on [::1]:N, IPv6 only), maps FILE read-only and
// touches every page of it, then creates the --ready file and waits until a signal ends it. With --unreadable it
// makes itself non-dumpable, so that /proc shows its descriptors to root only, as for another user's process.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::exit(2);
}

void listenOn(int port, bool ipv6Only) {
    const int fd = socket(ipv6Only ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (fd < 0) fail("socket");
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int bound;
    if (ipv6Only) {
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        address.sin6_port = htons(static_cast<uint16_t>(port));
        bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    if (bound != 0 || listen(fd, 16) != 0) fail("listen");
}

void mapAndTouch(const char* file) {
    const int fd = open(file, O_RDONLY);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) fail("map");
    const auto size = static_cast<size_t>(info.st_size);
    auto* bytes = static_cast<volatile const char*>(mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0));
    if (bytes == MAP_FAILED) fail("mmap");
    char sum = 0;
    for (size_t at = 0; at < size; at += 4096) sum = static_cast<char>(sum + bytes[at]);
    (void)sum;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    bool ipv6Only = false;
    int delayMs = 0;
    const char* mapFile = nullptr;
    const char* readyFile = nullptr;
    bool unreadable = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (option == "--port")
            port = std::atoi(value), ++i;
        else if (option == "--ipv6-only")
            ipv6Only = true;
        else if (option == "--delay-ms")
            delayMs = std::atoi(value), ++i;
        else if (option == "--map")
            mapFile = value, ++i;
        else if (option == "--ready")
            readyFile = value, ++i;
        else if (option == "--unreadable")
            unreadable = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    if (port > 0) listenOn(port, ipv6Only);
    if (mapFile) mapAndTouch(mapFile);
    if (unreadable && prctl(PR_SET_DUMPABLE, 0) != 0) fail("prctl");
    if (readyFile) close(open(readyFile, O_CREAT | O_WRONLY, 0644));
    for (;;) pause();
}
