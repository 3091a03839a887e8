#include "Processes/Subprocess.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>
#include <string_view>

#include "App/HelperBinaries.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/Promise.hpp"
#include "Platform/FdWatcher.hpp"
#include "Platform/PipeQueue.hpp"
#include "Platform/ProcessInfo.hpp"
#include "Processes/OutputTail.hpp"
#include "Processes/ProcessUsageMonitor.hpp"
#include "Text/LossyUtf8.hpp"

namespace tolvex {

using platform::FdWatcher;
using platform::UniqueFd;
using Process = platform::Process;

SubprocessError::SubprocessError(std::int32_t status, std::string output)
    : status_(status),
      output_(std::move(output)),
      description_(output_.empty() ? Process::Termination{Process::Reason::exit, status_}.description() : output_) {}

namespace {

// The process-wide list of tracked children.
struct Tracking {
    std::mutex mutex;
    std::vector<std::shared_ptr<Process>> background;
};

Tracking& tracking() {
    static Tracking state;
    return state;
}

// What a child gets as its environment. soloexec is also told the app's process id, which it takes out again
// before it starts the program: a different parent at its start tells it that the app has died already.
std::optional<Subprocess::Environment> childEnvironment(const std::filesystem::path& executable,
                                                        const std::optional<Subprocess::Environment>& environment) {
    if (executable.filename() != "soloexec") return environment;
    auto result = environment.value_or(platform::ProcessInfo::environment());
    result[Subprocess::soloexecParentVariable] = std::to_string(getpid());
    return result;
}

// What one run knows about how it ends, shared by the call, its timeout and its cancellation.
class Ending {
public:
    // Launches unless the run was cancelled first (then answers null), and tracks the child.
    std::shared_ptr<Process> launch(const Process::Options& options, Process::Pipes& pipes) {
        std::lock_guard lock(mutex_);
        if (cancelled_) return nullptr;
        auto withEnvironment = options;
        withEnvironment.environment = childEnvironment(options.executable, options.environment);
        process_ = Process::launch(withEnvironment, &pipes);
        Subprocess::track(process_);  // lock order: this lock, then the tracking lock
        return process_;
    }

    void cancel() {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        if (process_ && process_->isRunning()) process_->terminate();
    }

    void timeOut() {
        std::lock_guard lock(mutex_);
        if (!process_->isRunning()) return;  // it ended just as the time ran out
        timedOut_ = true;
        process_->terminate();
    }

    // The error for a child that did not exit with 0, given its diagnostic tail.
    [[noreturn]] void fail(const Process::Termination& termination, const std::string& tail,
                           Subprocess::Seconds timeout) {
        std::lock_guard lock(mutex_);
        const auto withTail = [&](std::string sentence) { return tail.empty() ? sentence : sentence + "\n" + tail; };
        if (cancelled_) throw CancellationError();
        if (timedOut_) {
            const auto seconds = static_cast<long long>(timeout.count());
            throw SubprocessError(-1, withTail("timed out after " + std::to_string(seconds) + " s"));
        }
        if (termination.reason == Process::Reason::uncaughtSignal)
            throw SubprocessError(termination.status, withTail(termination.description()));
        throw SubprocessError(termination.status, tail);
    }

private:
    std::mutex mutex_;
    std::shared_ptr<Process> process_;
    bool timedOut_ = false;
    bool cancelled_ = false;
};

// Reads a run's pipes on the watcher thread until each reaches end of file or the run stops reading.
class PipeEnds {
public:
    using Consumer = std::function<void(std::string_view)>;

    PipeEnds() = default;
    PipeEnds(const PipeEnds&) = delete;
    PipeEnds& operator=(const PipeEnds&) = delete;
    ~PipeEnds() { stop(); }

    // Hands each chunk to `consumer` (on the watcher thread) until end of file; then closes the pipe.
    void read(UniqueFd fd, Consumer consumer) {
        std::lock_guard lock(mutex_);  // held so that the first callback finds the reader complete
        const std::uint64_t key = nextKey_++;
        auto& reader = open_[key];
        reader.fd = std::move(fd);
        reader.consumer = std::move(consumer);
        reader.watch =
            FdWatcher::shared().watch(reader.fd.get(), FdWatcher::Event::readable, [this, key] { onReadable(key); });
    }

    // Waits until every pipe has reached end of file or `limit` has passed on `clock`, then stops reading: a
    // descendant that keeps a pipe open cannot hold the run any longer.
    void drain(Clock& clock, Clock::Duration limit) {
        {
            std::lock_guard lock(mutex_);
            draining_ = true;
            if (open_.empty()) done_.resolve();
        }
        try {
            done_.waitUntil(clock, clock.now() + limit, {});
        } catch (const TimeoutError&) {
        }
        stop();
    }

    // Stops reading every pipe still open and closes it.
    void stop() {
        std::vector<std::pair<std::uint64_t, FdWatcher::Id>> readers;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [key, reader] : open_) readers.emplace_back(key, reader.watch);
        }
        for (const auto& [key, watch] : readers) {
            FdWatcher::shared().unwatch(watch);  // afterwards no callback of this pipe runs
            close(key);
        }
    }

private:
    struct Reader {
        UniqueFd fd;
        Consumer consumer;
        FdWatcher::Id watch = 0;
    };

    void onReadable(std::uint64_t key) {
        Reader* reader;
        {
            std::lock_guard lock(mutex_);
            auto found = open_.find(key);
            if (found == open_.end()) return;
            reader = &found->second;  // stays valid: only this callback or stop() after unwatch() removes it
        }
        char buffer[65536];
        const ssize_t count = ::read(reader->fd.get(), buffer, sizeof buffer);
        if (count > 0) {
            reader->consumer(std::string_view(buffer, static_cast<std::size_t>(count)));
        } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
            FdWatcher::shared().unwatch(reader->watch);
            close(key);
        }
    }

    void close(std::uint64_t key) {
        std::unique_lock lock(mutex_);
        auto reader = open_.extract(key);  // closes the pipe when it goes out of scope, after the lock
        if (!reader.empty() && draining_ && open_.empty()) done_.resolve();
    }

    std::mutex mutex_;
    std::map<std::uint64_t, Reader> open_;
    std::uint64_t nextKey_ = 1;
    bool draining_ = false;
    Promise<void> done_;
};

// Collects standard output up to a limit; past it, everything held is dropped.
class Collected {
public:
    explicit Collected(std::int64_t limit) : limit_(limit) {}

    bool append(std::string_view chunk) {
        std::lock_guard lock(mutex_);
        if (over_) return false;
        if (limit_ - static_cast<std::int64_t>(bytes_.size()) < static_cast<std::int64_t>(chunk.size())) {
            over_ = true;
            std::string().swap(bytes_);
            return false;
        }
        bytes_ += chunk;
        return true;
    }

    bool over() {
        std::lock_guard lock(mutex_);
        return over_;
    }

    std::string take() {
        std::lock_guard lock(mutex_);
        return std::move(bytes_);
    }

private:
    std::mutex mutex_;
    std::string bytes_;
    bool over_ = false;
    const std::int64_t limit_;
};

// Waits for the child's end; once `timeout` has passed on `clock` it sends SIGTERM and goes on waiting.
Process::Termination awaitEnd(Process& process, Ending& ending, Subprocess::Seconds timeout, Clock& clock) {
    Promise<void> ended;
    process.onTermination([ended] { ended.resolve(); });
    try {
        ended.waitUntil(clock, clock.now() + std::chrono::duration_cast<Clock::Duration>(timeout), {});
    } catch (const TimeoutError&) {
        ending.timeOut();
        ended.wait({});
    }
    return *process.termination();
}

bool succeeded(const Process::Termination& termination) {
    return termination.reason == Process::Reason::exit && termination.status == 0;
}

}  // namespace

void Subprocess::run(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                     Seconds timeout, const std::optional<Environment>& environment, std::stop_token stop,
                     Clock& clock) {
    OutputTail tail;
    Ending ending;
    std::stop_callback onCancel(stop, [&ending] { ending.cancel(); });
    Process::Pipes ends;
    auto process = ending.launch(
        {executable, arguments, environment, Process::Stream::null, Process::Stream::pipe, Process::Stream::output},
        ends);
    if (!process) throw CancellationError();
    PipeEnds pipes;
    pipes.read(std::move(ends.output), [&tail](std::string_view chunk) { tail.append(chunk); });
    const auto termination = awaitEnd(*process, ending, timeout, clock);
    pipes.drain(clock, drainLimit);
    if (!succeeded(termination)) ending.fail(termination, tail.tail(), timeout);
}

std::string Subprocess::outputData(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                   Seconds timeout, const std::optional<Environment>& environment,
                                   const std::optional<std::string>& input, std::int64_t limit, std::stop_token stop,
                                   Clock& clock) {
    OutputTail tail;
    Collected collected(limit);
    Ending ending;
    std::stop_callback onCancel(stop, [&ending] { ending.cancel(); });
    Process::Pipes ends;
    auto process =
        ending.launch({executable, arguments, environment, input ? Process::Stream::pipe : Process::Stream::null,
                       Process::Stream::pipe, Process::Stream::pipe},
                      ends);
    if (!process) throw CancellationError();
    PipeEnds pipes;
    pipes.read(std::move(ends.output), [&collected, &process](std::string_view chunk) {
        if (!collected.append(chunk) && process->isRunning()) process->terminate();
    });
    pipes.read(std::move(ends.error), [&tail](std::string_view chunk) { tail.append(chunk); });
    if (input) {
        // Written as the child reads it, then closed so the child sees the end; a child that exits without
        // reading makes the write fail, which is ignored.
        const auto feeder = platform::PipeQueue::start(std::move(ends.input), input->size());
        feeder->push(*input);
        feeder->finish();
    }
    const auto termination = awaitEnd(*process, ending, timeout, clock);
    pipes.drain(clock, drainLimit);
    if (collected.over()) throw SubprocessError(-1, "more than " + std::to_string(limit) + " bytes of output");
    if (!succeeded(termination)) ending.fail(termination, tail.tail(), timeout);
    return collected.take();
}

std::string Subprocess::output(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                               Seconds timeout, const std::optional<Environment>& environment,
                               const std::optional<std::string>& input, std::stop_token stop, Clock& clock) {
    return lossyUtf8(
        outputData(executable, arguments, timeout, environment, input, outputLimit, std::move(stop), clock));
}

std::shared_ptr<Process> Subprocess::spawn(const std::filesystem::path& executable,
                                           const std::vector<std::string>& arguments,
                                           const std::optional<Environment>& environment) {
    auto process = Process::launch({executable, arguments, childEnvironment(executable, environment)});
    track(process);
    return process;
}

std::shared_ptr<Process> Subprocess::launch(Process::Options options, Process::Pipes& pipes) {
    options.environment = childEnvironment(options.executable, options.environment);
    auto process = Process::launch(options, &pipes);
    track(process);
    return process;
}

void Subprocess::track(std::shared_ptr<Process> process) {
    auto& state = tracking();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.background, [](const auto& tracked) { return !tracked->isRunning(); });
    state.background.push_back(std::move(process));
}

void Subprocess::terminateAll(Clock::Duration grace, Clock& clock) {
    std::vector<std::shared_ptr<Process>> processes;
    {
        auto& state = tracking();
        std::lock_guard lock(state.mutex);
        processes = state.background;
    }
    const auto anyRunning = [&] {
        return std::any_of(processes.begin(), processes.end(), [](const auto& p) { return p->isRunning(); });
    };
    for (const auto& process : processes) {
        if (process->isRunning()) process->terminate();
    }
    const auto deadline = clock.now() + grace;
    while (anyRunning() && clock.now() < deadline) clock.waitUntil(clock.now() + terminatePoll, {});
    for (const auto& process : processes) {
        if (!process->isRunning()) continue;
        const auto tree = ProcessUsageMonitor::tree(process->pid());  // listed before anything is killed
        process->signal(SIGKILL);
        for (pid_t descendant : tree) {
            if (descendant != process->pid()) kill(descendant, SIGKILL);
        }
    }
}

Subprocess::Command Subprocess::disclaimed(const std::filesystem::path& executable,
                                           const std::vector<std::string>& arguments) {
    auto launcher = HelperBinaries::path("soloexec");
    if (!launcher) return {executable, arguments};
    std::vector<std::string> prefixed{executable.string()};
    prefixed.insert(prefixed.end(), arguments.begin(), arguments.end());
    return {*launcher, std::move(prefixed)};
}

}  // namespace tolvex
