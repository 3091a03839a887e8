#include "InlineAssist/WatcherProcess.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

#include "App/DebugEnvironment.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Platform/FdWatcher.hpp"
#include "Processes/EngineEnvironment.hpp"
#include "Processes/Subprocess.hpp"

namespace tolvex {

using platform::FdWatcher;
using platform::Process;
using platform::UniqueFd;

namespace {

std::atomic<WatcherProcess::Serial> nextSerial{1};

constexpr std::size_t chunkSize = 64 * 1024;

}  // namespace

// The read end of the output pipe. The watcher's callbacks hold it, so it lives until they are done; close() makes
// them do nothing more. Reading and posting happen under one lock, so chunks reach the main queue in the order
// they were read and the end notice comes after the last one.
class WatcherProcess::Reader : public std::enable_shared_from_this<Reader> {
public:
    Reader(Serial serial, UniqueFd output, Receivers receivers, std::shared_ptr<MainQueue> main)
        : serial_(serial), fd_(std::move(output)), receivers_(std::move(receivers)), main_(std::move(main)) {}

    void start(Process& process) {
        auto self = shared_from_this();
        {
            std::lock_guard lock(mutex_);  // held so that the first callback finds the watch noted
            watch_ = FdWatcher::shared().watch(fd_.get(), FdWatcher::Event::readable, [self] { self->onReadable(); });
        }
        process.onTermination([self] { self->onEnded(); });
    }

    void close() {
        FdWatcher::Id watch = 0;
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            watch = watch_;
        }
        FdWatcher::shared().unwatch(watch);  // waits for a callback under way, which takes the lock
        std::lock_guard lock(mutex_);
        fd_.reset();
    }

private:
    void onReadable() {
        std::lock_guard lock(mutex_);
        if (closed_ || !fd_) return;
        if (!ended_ && readAvailable()) return;
        // End of file, or the helper ended and what it wrote went out before the notice; a descendant that keeps
        // the pipe open has nothing to say to the service.
        FdWatcher::shared().unwatch(watch_);
        fd_.reset();
    }

    void onEnded() {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        ended_ = true;
        if (fd_) readAvailable();  // everything the helper wrote is in the pipe by now
        main_->post([ended = receivers_.ended, serial = serial_] { ended(serial); });
    }

    // Posts what the pipe holds; false at end of file or on an error. Requires mutex_.
    bool readAvailable() {
        std::string buffer(chunkSize, '\0');
        for (;;) {
            const ssize_t count = ::read(fd_.get(), buffer.data(), buffer.size());
            if (count > 0) {
                main_->post([output = receivers_.output, serial = serial_,
                             chunk = buffer.substr(0, static_cast<std::size_t>(count))] { output(serial, chunk); });
            } else if (count < 0 && errno == EINTR) {
                continue;
            } else {
                return count < 0 && errno == EAGAIN;
            }
        }
    }

    const Serial serial_;
    std::mutex mutex_;
    UniqueFd fd_;
    FdWatcher::Id watch_ = 0;
    bool ended_ = false;
    bool closed_ = false;
    const Receivers receivers_;
    const std::shared_ptr<MainQueue> main_;
};

std::unique_ptr<WatcherProcess> WatcherProcess::launch(const std::filesystem::path& program, Receivers receivers) {
    auto main = MainQueue::shared();
    Process::Pipes pipes;
    auto process =
        Process::launch({.executable = program,
                         .arguments = {"--include-parent"},
                         .environment = EngineEnvironment::forHelper("fieldwatch", DebugEnvironment::values(), true),
                         .input = Process::Stream::pipe,
                         .output = Process::Stream::pipe,
                         .error = Process::Stream::null},
                        &pipes);
    Subprocess::track(process);
    // Commands are small and fieldwatch reads them at once: each goes out whole, as one line.
    ::fcntl(pipes.input.get(), F_SETFL, ::fcntl(pipes.input.get(), F_GETFL) & ~O_NONBLOCK);
    const Serial serial = nextSerial++;
    auto reader = std::make_shared<Reader>(serial, std::move(pipes.output), std::move(receivers), std::move(main));
    reader->start(*process);
    return std::unique_ptr<WatcherProcess>(
        new WatcherProcess(serial, std::move(process), std::move(pipes.input), std::move(reader)));
}

WatcherProcess::WatcherProcess(Serial serial, std::shared_ptr<Process> process, UniqueFd input,
                               std::shared_ptr<Reader> reader)
    : serial_(serial), process_(std::move(process)), input_(std::move(input)), reader_(std::move(reader)) {}

WatcherProcess::~WatcherProcess() { reader_->close(); }

void WatcherProcess::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(input_.get(), bytes.data(), bytes.size());
        if (count > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            return;  // EPIPE: the helper is gone (the app ignores SIGPIPE)
        }
    }
}

void WatcherProcess::terminate() { process_->terminate(); }

}  // namespace tolvex
