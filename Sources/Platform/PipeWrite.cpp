/*
 * Sends the whole view through repeated write() calls, with SIGPIPE held back on the calling
 * thread until the loop is left. A write that meets EPIPE is noted in the guard, whose destructor
 * then consumes the pending signal before it restores the old mask.
 */
#include "Platform/PipeWrite.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace tolvex::platform {

namespace {

// Blocks SIGPIPE on this thread while it lives; a SIGPIPE raised meanwhile is taken off before it is unblocked.
class SigpipeBlocked {
public:
    SigpipeBlocked() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~SigpipeBlocked() {
        if (raised_) {
            // A zero timeout makes this take the pending signal or return at once.
            const timespec now{};
            sigtimedwait(&pipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    void noteRaised() { raised_ = true; }

private:
    sigset_t pipe_;
    sigset_t previous_;
    bool raised_ = false;
};

}  // namespace

std::error_code writeWhole(int fd, std::string_view bytes) {
    SigpipeBlocked blocked;
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN) {
            // The result of poll is not looked at, since a broken pipe shows up in the next write.
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        if (count < 0 && errno == EPIPE) blocked.noteRaised();
        return std::error_code(count < 0 ? errno : EIO, std::generic_category());
    }
    return {};
}

}  // namespace tolvex::platform
