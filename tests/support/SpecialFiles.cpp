#include "support/SpecialFiles.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "Files/AtomicFile.hpp"

namespace tolvex::test {

namespace fs = std::filesystem;

void makeSocketFile(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof address.sun_path) throw std::length_error("socket path too long");
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("cannot make a socket");
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    if (bound != 0) throw std::runtime_error("cannot bind a socket to " + path.string());
}

bool endsPromptly(const std::function<void()>& read, const fs::path& fifo) {
    std::promise<void> done;
    auto ended = done.get_future();
    std::thread reader([&] {
        read();
        done.set_value();
    });
    const bool prompt = ended.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    while (ended.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }
    reader.join();
    return prompt;
}

bool writeEndsPromptly(const std::function<void()>& write, const fs::path& fifo) {
    auto ended = std::async(std::launch::async, write);
    const bool prompt = ended.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!prompt) {
        // Kept open until the write ends: a reader that went first would leave the writer a broken pipe.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        char buffer[4096];
        while (ended.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            if (reader >= 0) [[maybe_unused]]
                const auto drained = ::read(reader, buffer, sizeof buffer);
        }
        if (reader >= 0) ::close(reader);
    }
    ended.get();
    return prompt;
}

namespace {

fs::path temporaryOf(const fs::path& target) {
    const std::string start = "." + target.filename().string() + ".";
    std::error_code error;
    for (fs::directory_iterator it(target.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(start) && name.ends_with(".tmp")) return it->path();
    }
    return {};
}

}  // namespace

std::optional<CaughtWriter> catchWriter(const fs::path& target, const std::string& bytes, int signal, bool written) {
    const pid_t writer = ::fork();
    if (writer < 0) throw std::runtime_error("cannot fork");
    if (writer == 0) {
        try {
            writeFileAtomically(target, bytes);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        const fs::path found = temporaryOf(target);
        std::error_code error;
        if (!found.empty() && (!written || fs::file_size(found, error) > 0)) {
            ::kill(writer, signal);
            return CaughtWriter{writer, found};
        }
        if (std::chrono::steady_clock::now() > giveUp) {
            ::kill(writer, SIGKILL);
            ::waitpid(writer, &status, 0);
            return std::nullopt;
        }
        if (::waitpid(writer, &status, WNOHANG) == writer) return std::nullopt;  // it finished before it was caught
    }
}

const std::string& largeContents() {
    static const std::string bytes(32 << 20, 'x');
    return bytes;
}

fs::path killedWriterLeftover(const fs::path& target) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        const auto caught = catchWriter(target, largeContents(), SIGKILL, false);
        if (!caught) continue;
        int status = 0;
        ::waitpid(caught->pid, &status, 0);
        std::error_code error;
        if (fs::exists(caught->temporary, error)) return caught->temporary;
    }
    return {};
}

}  // namespace tolvex::test
