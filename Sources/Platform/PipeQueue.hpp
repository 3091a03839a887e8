#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/FdWatcher.hpp"
#include "Platform/UniqueFd.hpp"

namespace tolvex::platform {

// The write end of a child's input pipe, fed without ever blocking the caller: bytes are queued and written on the
// descriptor watcher's thread as the pipe takes them, in order, each piece whole before the next. The queue holds at
// most `capacity` bytes, so a child that stops reading costs a bounded amount of memory and the caller learns of it.
// A reader that has gone (EPIPE, which the watcher's thread gets instead of SIGPIPE) or any other write error ends
// the writing: what is queued is dropped and the pipe is closed. Safe from any thread.
class PipeQueue : public std::enable_shared_from_this<PipeQueue> {
public:
    enum class Pushed {
        queued,
        full,    // nothing was queued: the bytes do not fit beside those still waiting
        closed,  // nothing was queued: the reader has gone, or finish() was called
    };

    // Takes the pipe's write end and makes it non-blocking.
    static std::shared_ptr<PipeQueue> start(UniqueFd fd, std::size_t capacity);

    Pushed push(std::string bytes);

    // Closes the pipe once everything queued has gone out (at once when nothing waits), so the child sees the end
    // of its input; later pushes are refused. The queue keeps itself alive until then.
    void finish();

    // Bytes queued and not yet written.
    std::size_t waiting() const;

    PipeQueue(const PipeQueue&) = delete;
    PipeQueue& operator=(const PipeQueue&) = delete;

private:
    PipeQueue(UniqueFd fd, std::size_t capacity);
    void onWritable();
    std::size_t waitingLocked() const;  // requires mutex_
    void writeSome();                   // requires mutex_
    void endLocked();                   // stops watching, drops what waits and closes the pipe; requires mutex_

    mutable std::mutex mutex_;
    UniqueFd fd_;
    const std::size_t capacity_;
    std::string queued_;
    std::size_t written_ = 0;  // of queued_
    FdWatcher::Id watch_ = 0;  // non-zero while a writable watch is on
    bool finishing_ = false;
    bool ended_ = false;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, PipeQueue::Pushed pushed);

}  // namespace tolvex::platform
