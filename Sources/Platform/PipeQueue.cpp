#include "Platform/PipeQueue.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <utility>

namespace tolvex::platform {

namespace {

// The watcher's thread blocks SIGPIPE, so a write to a pipe whose reader has gone leaves the signal pending there;
// it is taken off so that it never piles up.
void takePendingSigpipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    const timespec now{};
    sigtimedwait(&pipe, nullptr, &now);
}

// A write that leaves this much of the queue written compacts it, so the queue's memory follows what waits.
constexpr std::size_t compactAfter = 64 * 1024;

}  // namespace

std::shared_ptr<PipeQueue> PipeQueue::start(UniqueFd fd, std::size_t capacity) {
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
    return std::shared_ptr<PipeQueue>(new PipeQueue(std::move(fd), capacity));
}

PipeQueue::PipeQueue(UniqueFd fd, std::size_t capacity) : fd_(std::move(fd)), capacity_(capacity) {}

PipeQueue::Pushed PipeQueue::push(std::string bytes) {
    std::lock_guard lock(mutex_);
    if (ended_ || finishing_) return Pushed::closed;
    if (bytes.size() > capacity_ - waitingLocked()) return Pushed::full;
    queued_ += bytes;
    // Written on the watcher's thread only, whose blocked SIGPIPE turns a gone reader into EPIPE for every caller.
    if (watch_ == 0)
        watch_ = FdWatcher::shared().watch(fd_.get(), FdWatcher::Event::writable,
                                           [self = shared_from_this()] { self->onWritable(); });
    return Pushed::queued;
}

void PipeQueue::finish() {
    std::lock_guard lock(mutex_);
    finishing_ = true;
    if (watch_ == 0) endLocked();
}

std::size_t PipeQueue::waiting() const {
    std::lock_guard lock(mutex_);
    return waitingLocked();
}

std::size_t PipeQueue::waitingLocked() const { return queued_.size() - written_; }

void PipeQueue::onWritable() {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    writeSome();
}

void PipeQueue::writeSome() {
    while (written_ < queued_.size()) {
        const ssize_t count = ::write(fd_.get(), queued_.data() + written_, queued_.size() - written_);
        if (count > 0) {
            written_ += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN) {
            if (written_ >= compactAfter) {
                queued_.erase(0, written_);
                written_ = 0;
            }
            return;  // the rest when the pipe has room again
        }
        if (count < 0 && errno == EPIPE) takePendingSigpipe();
        endLocked();
        return;
    }
    std::string().swap(queued_);
    written_ = 0;
    FdWatcher::shared().unwatch(watch_);  // from its own callback: returns at once
    watch_ = 0;
    if (finishing_) endLocked();
}

void PipeQueue::endLocked() {
    if (watch_ != 0) FdWatcher::shared().unwatch(watch_);
    watch_ = 0;
    ended_ = true;
    std::string().swap(queued_);
    written_ = 0;
    fd_.reset();
}

std::ostream& operator<<(std::ostream& out, PipeQueue::Pushed pushed) {
    switch (pushed) {
        case PipeQueue::Pushed::queued:
            return out << "queued";
        case PipeQueue::Pushed::full:
            return out << "full";
        case PipeQueue::Pushed::closed:
            return out << "closed";
    }
    return out << "PipeQueue::Pushed " << int(pushed);
}

}  // namespace tolvex::platform
