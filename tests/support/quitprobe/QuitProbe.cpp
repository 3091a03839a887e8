// tolvex_test_quit_probe <outsound> busy|answering
// Stands for the app at quit: it takes the quit signals as the app does (QuitSignals), starts outsound as a tracked
// child and has it lower the other programs' sound. With "busy" it also starts a tracked helper that ignores SIGTERM,
// and the event loop's first job never ends, as a main thread held by a fault would not; with "answering" a quit
// ends the children and returns 0, as the app does. It prints "<outsound's pid> <the helper's pid or 0>", then runs
// its event loop.
#include <QCoreApplication>
#include <QTimer>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>

#include "Processes/Subprocess.hpp"
#include "Shell/QuitSignals.hpp"

namespace {

using namespace tolvex;

// Reads the child's standard error until its line `wanted`; false when it ends first.
bool waitForLine(int fd, std::string_view wanted) {
    std::string seen;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 10'000) <= 0) return false;
        char bytes[512];
        const ssize_t count = ::read(fd, bytes, sizeof bytes);
        if (count <= 0) return false;
        seen.append(bytes, static_cast<std::size_t>(count));
        if (seen.find(wanted) != std::string::npos) return true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 64;
    const std::string mode = argv[2];
    QCoreApplication application(argc, argv);
    QuitSignals quitSignals;
    Subprocess::Process::Pipes pipes;
    const auto outsound = Subprocess::launch({.executable = argv[1],
                                              .arguments = {"--no-capture"},
                                              .input = Subprocess::Process::Stream::pipe,
                                              .error = Subprocess::Process::Stream::pipe},
                                             pipes);
    if (!waitForLine(pipes.error.get(), R"("type":"started")")) return 70;
    constexpr std::string_view duck = "{\"type\":\"duck\",\"enabled\":true}\n";
    if (::write(pipes.input.get(), duck.data(), duck.size()) != static_cast<ssize_t>(duck.size())) return 71;
    pid_t stubborn = 0;
    if (mode == "busy") {
        stubborn = Subprocess::spawn("/bin/sh", {"-c", "trap '' TERM; while :; do sleep 1; done"}, std::nullopt)->pid();
        QTimer::singleShot(0, [] {
            std::atomic<unsigned long> spins{0};
            for (;;) spins.fetch_add(1, std::memory_order_relaxed);
        });
    }
    std::printf("%d %d\n", static_cast<int>(outsound->pid()), static_cast<int>(stubborn));
    std::fflush(stdout);
    const int status = QCoreApplication::exec();
    Subprocess::terminateAll();
    return status;
}
