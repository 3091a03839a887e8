#include "InlineAssist/WatcherProcess.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <utility>

#include "App/DebugEnvironment.hpp"
#include "Concurrency/MainQueue.hpp"
#include "InlineAssist/AssistLog.hpp"
#include "Platform/FdWatcher.hpp"
#include "Processes/EngineEnvironment.hpp"
#include "Processes/HelperLines.hpp"
#include "Processes/Subprocess.hpp"
#include "Text/JSONLines.hpp"

namespace tolvex {

using platform::FdWatcher;
using platform::PipeQueue;
using platform::Process;
using platform::UniqueFd;

namespace {

std::atomic<WatcherProcess::Serial> nextSerial{1};

constexpr std::size_t watcherBlockSize = 64 * 1024;
// What the end notice waits to read: more than any pipe holds unless the helper enlarged it.
constexpr std::size_t watcherLastWords = std::size_t{4} << 20;

}  // namespace

// The read end of the output pipe. The watcher's callbacks and the posted events hold it, so it lives until they are
// done; close() makes them do nothing more. Reading and posting happen under one lock, so events reach the main
// queue in the order they were read and the end notice comes after the last one. One block is read per callback, so
// a helper that writes without pause shares the watcher's thread with the other pipes.
class WatcherProcess::Reader : public std::enable_shared_from_this<Reader> {
public:
    Reader(Serial serial, UniqueFd output, Receivers receivers, std::shared_ptr<MainQueue> main)
        : serial_(serial), fd_(std::move(output)), receivers_(std::move(receivers)), main_(std::move(main)) {}

    void start(Process& process) {
        auto self = shared_from_this();
        {
            std::lock_guard lock(mutex_);  // held so that the first callback finds the watch noted
            watchLocked();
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
    void watchLocked() {
        watch_ = FdWatcher::shared().watch(fd_.get(), FdWatcher::Event::readable,
                                           [self = shared_from_this()] { self->onReadable(); });
    }

    void unwatchLocked() {  // on the watcher's thread only, from the callback itself
        FdWatcher::shared().unwatch(watch_);
        watch_ = 0;
    }

    void onReadable() {
        std::lock_guard lock(mutex_);
        if (closed_ || !fd_ || watch_ == 0) return;
        if (!ended_) {
            const ssize_t count = readBlock();
            if (count > 0 && posted_ > maxPostedOutput) unwatchLocked();  // until the main thread has caught up
            if (count > 0 || (count < 0 && errno == EAGAIN)) return;
        }
        // End of file, or the helper ended and what it wrote went out before the notice; a descendant that keeps
        // the pipe open has nothing to say to the service.
        unwatchLocked();
        fd_.reset();
    }

    void onEnded() {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        ended_ = true;
        // Everything the helper wrote is in the pipe by now; a descendant that goes on writing is not waited for.
        for (std::size_t read = 0; fd_ && read < watcherLastWords;) {
            const ssize_t count = readBlock();
            if (count <= 0) break;
            read += static_cast<std::size_t>(count);
        }
        main_->post([ended = receivers_.ended, serial = serial_] { ended(serial); });
    }

    // Reads one block and posts the events its lines completed. Answers the bytes read, 0 at end of file, below 0
    // on an error (-1 when nothing is there now). Requires mutex_.
    ssize_t readBlock() {
        std::string block(watcherBlockSize, '\0');
        ssize_t count;
        do {
            count = ::read(fd_.get(), block.data(), block.size());
        } while (count < 0 && errno == EINTR);
        if (count <= 0) return count;
        const std::size_t droppedBefore = lines_.droppedLines();
        auto events = lines_.append(std::string_view(block.data(), static_cast<std::size_t>(count)));
        for (auto dropped = droppedBefore; dropped < lines_.droppedLines(); ++dropped)
            logDroppedHelperLine("fieldwatch", maxEventLine);
        unposted_ += static_cast<std::size_t>(count);
        if (!events.empty()) post(std::move(events), std::exchange(unposted_, 0));
        return count;
    }

    void post(std::vector<nlohmann::json> events, std::size_t bytes) {
        posted_ += bytes;
        main_->post([self = shared_from_this(), events = std::move(events), bytes] {
            self->receivers_.output(self->serial_, events);
            self->taken(bytes);
        });
    }

    // On the main thread, after the events of `bytes` were handled.
    void taken(std::size_t bytes) {
        std::lock_guard lock(mutex_);
        posted_ -= bytes;
        if (watch_ == 0 && !closed_ && !ended_ && fd_ && posted_ <= maxPostedOutput / 2) watchLocked();
    }

    const Serial serial_;
    std::mutex mutex_;
    UniqueFd fd_;
    FdWatcher::Id watch_ = 0;  // 0 while not watching: at the end, or while the main thread catches up
    JSONLines lines_{maxEventLine};
    std::size_t unposted_ = 0;  // bytes read since the last events were posted
    std::size_t posted_ = 0;    // bytes whose events are posted and not yet handled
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
    const Serial serial = nextSerial++;
    auto reader = std::make_shared<Reader>(serial, std::move(pipes.output), std::move(receivers), std::move(main));
    reader->start(*process);
    auto input = PipeQueue::start(std::move(pipes.input), maxWaitingCommands);
    return std::unique_ptr<WatcherProcess>(
        new WatcherProcess(serial, std::move(process), std::move(input), std::move(reader)));
}

WatcherProcess::WatcherProcess(Serial serial, std::shared_ptr<Process> process, std::shared_ptr<PipeQueue> input,
                               std::shared_ptr<Reader> reader)
    : serial_(serial), process_(std::move(process)), input_(std::move(input)), reader_(std::move(reader)) {}

WatcherProcess::~WatcherProcess() {
    reader_->close();
    input_->finish();
}

void WatcherProcess::write(std::string_view bytes) {
    if (killed_ || input_->push(std::string(bytes)) != PipeQueue::Pushed::full) return;
    // Commands that wait this long would act on fields and texts long gone: a fresh helper is told the state anew.
    killed_ = true;
    assistActivity(
        [waiting = input_->waiting()] {
            return "fieldwatch reads no commands (" + std::to_string(waiting) +
                   " bytes waiting): it is ended and started again";
        },
        true);
    process_->signal(SIGKILL);
}

void WatcherProcess::terminate() { process_->terminate(); }

}  // namespace tolvex
