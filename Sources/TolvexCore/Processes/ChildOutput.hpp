#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "Concurrency/SerialQueue.hpp"
#include "Platform/FdWatcher.hpp"
#include "Platform/Process.hpp"
#include "Platform/UniqueFd.hpp"

namespace tolvex {

// Reads the output pipes of a long-lived child on the descriptor watcher's thread and reports the child's end only
// after everything it wrote: once it has ended and each pipe has reached end of file, or, when a descendant keeps
// a pipe open, once Subprocess::drainLimit has passed since the end on the clock of `timers`. Each pipe's chunks
// reach its consumer in order; the consumers and `ended` are called one at a time, never after close() returned,
// and must not call close().
class ChildOutput : public std::enable_shared_from_this<ChildOutput> {
public:
    using Consumer = std::function<void(std::string_view chunk)>;
    using Ended = std::function<void(const platform::Process::Termination& termination)>;

    struct Pipe {
        platform::UniqueFd fd;
        Consumer consumer;
    };

    static std::shared_ptr<ChildOutput> start(const std::shared_ptr<platform::Process>& process,
                                              std::vector<Pipe> pipes, Ended ended, SerialQueue& timers = queue());

    // Stops reading and reporting and closes the pipes. Once it returns, no callback runs or will run.
    void close();

    // Whether `ended` has been called.
    bool hasEnded() const;

    // A process-wide queue on the real clock for the drain limit.
    static SerialQueue& queue();

    ChildOutput(const ChildOutput&) = delete;
    ChildOutput& operator=(const ChildOutput&) = delete;

private:
    struct Reader {
        platform::UniqueFd fd;
        Consumer consumer;
        platform::FdWatcher::Id watch = 0;
    };

    ChildOutput(std::vector<Pipe> pipes, Ended ended);
    void onReadable(std::size_t index);
    void onExited(platform::Process::Termination termination, SerialQueue& timers);
    void stopReading();
    void endIfDrained();  // requires mutex_

    mutable std::mutex mutex_;
    std::vector<Reader> readers_;
    std::size_t open_ = 0;
    std::optional<platform::Process::Termination> termination_;
    bool ended_ = false;
    bool closed_ = false;
    const Ended onEnded_;
};

}  // namespace tolvex
